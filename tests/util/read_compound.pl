#!/usr/bin/perl
# Prints, for every stream of a compound document, its name, length and SHA-1.
use strict;
use warnings;
use OLE::Storage_Lite;
use Digest::SHA qw(sha1_hex);

my $ole = OLE::Storage_Lite->new($ARGV[0]);
my $root = $ole->getPpsTree(1) or die "not a compound document\n";
for my $pps (@{ $root->{Child} || [] }) {
    next unless $pps->{Type} == 2;
    my $name = OLE::Storage_Lite::Ucs2Asc($pps->{Name});
    print join("\t", $name, length($pps->{Data}), sha1_hex($pps->{Data})), "\n";
}
