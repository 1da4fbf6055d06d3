#!/usr/bin/perl
# Prints what the package's XML says of an XLSX file, in the same form as
# read_xls.pl: row TAB column TAB type TAB raw value TAB number format.
# Only core modules, so it runs wherever perl does.
use strict;
use warnings;
use IO::Uncompress::Unzip qw(unzip $UnzipError);

binmode STDOUT, ':encoding(UTF-8)';
my $file = $ARGV[0];

sub part {
    my ($name) = @_;
    my $xml;
    unzip($file => \$xml, Name => $name) or die "unzip $name: $UnzipError\n";
    utf8::decode($xml);
    return $xml;
}

sub unescape {
    my ($s) = @_;
    $s =~ s/&#x([0-9a-fA-F]+);/chr(hex $1)/ge;
    $s =~ s/&#(\d+);/chr($1)/ge;
    $s =~ s/&lt;/</g;
    $s =~ s/&gt;/>/g;
    $s =~ s/&quot;/"/g;
    $s =~ s/&apos;/'/g;
    $s =~ s/&amp;/&/g;
    return $s;
}

my %builtinDates = map { $_ => 1 } (14 .. 22, 45 .. 47);
my $styles = part('xl/styles.xml');
my %formats;
$formats{$1} = unescape($2) while $styles =~ /<numFmt numFmtId="(\d+)" formatCode="([^"]*)"/g;
my ($xfs) = $styles =~ m{<cellXfs[^>]*>(.*?)</cellXfs>}s;
my @xfFormat = map { /numFmtId="(\d+)"/ ? $1 : 0 } ($xfs =~ /<xf\b[^>]*>/g);

my @strings;
my $shared = eval { part('xl/sharedStrings.xml') } // '';
for my $si ($shared =~ m{<si>(.*?)</si>}sg) {
    push @strings, join('', map { unescape($_) } ($si =~ m{<t[^>]*>(.*?)</t>}sg));
}

my ($sheetName) = part('xl/workbook.xml') =~ /<sheet name="([^"]*)"/;
print "sheet\t", unescape($sheetName), "\n";

sub colIndex {
    my $n = 0;
    $n = $n * 26 + ord($_) - 64 for split //, $_[0];
    return $n - 1;
}

my $sheet = part('xl/worksheets/sheet1.xml');
while ($sheet =~ m{<c r="([A-Z]+)(\d+)"([^>]*?)(?:/>|>(.*?)</c>)}sg) {
    my ($col, $row, $attrs, $body) = (colIndex($1), $2 - 1, $3, $4 // '');
    my ($v) = $body =~ m{<v>(.*?)</v>}s;
    next unless defined $v;
    my $type = $attrs =~ /t="(\w+)"/ ? $1 : 'n';
    my $xf = $attrs =~ /s="(\d+)"/ ? $1 : 0;
    my $fmtId = $xfFormat[$xf] // 0;
    my $fmt = $formats{$fmtId} // '';
    if ($type eq 's') {
        print join("\t", $row, $col, 'Text', $strings[$v], $fmt), "\n";
    } else {
        my $isDate = $builtinDates{$fmtId} || $fmt =~ /[dy]/i;
        print join("\t", $row, $col, $isDate ? 'Date' : 'Numeric', $v + 0, $fmt), "\n";
    }
}
