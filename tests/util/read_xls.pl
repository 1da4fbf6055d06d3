#!/usr/bin/perl
# Prints what an independent reader sees in a legacy XLS file, one cell a line:
# row TAB column TAB type TAB raw value TAB number format TAB the text the
# reader shows. The reader calls only date-only formats dates; a number shown
# through a format with days or years is counted as a date here too.
use strict;
use warnings;
use Spreadsheet::ParseExcel;

binmode STDOUT, ':encoding(UTF-8)';
my $book = Spreadsheet::ParseExcel->new->parse($ARGV[0]) or die "parse: " . Spreadsheet::ParseExcel->new->error() . "\n";
my ($sheet) = $book->worksheets();
print "sheet\t", $sheet->get_name(), "\n";
my ($rmin, $rmax) = $sheet->row_range();
my ($cmin, $cmax) = $sheet->col_range();
for my $r ($rmin .. $rmax) {
    for my $c ($cmin .. $cmax) {
        my $cell = $sheet->get_cell($r, $c) or next;
        my $fmt = $book->{FormatStr}{$cell->get_format()->{FmtIdx}} // '';
        my $type = $cell->type();
        $type = 'Date' if $type eq 'Numeric' && $fmt =~ /[dy]/i;
        my $raw = $type eq 'Text' ? $cell->value() : $cell->unformatted();
        print join("\t", $r, $c, $type, $raw, $fmt, $cell->value()), "\n";
    }
}
