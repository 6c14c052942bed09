# The record's character count, known from its reading when it is ASCII only, in UTF-8: the
# counting built-ins on records that end inside and beyond the bytes read in place, and on
# the count's way through copies and changes of the record

=== length, substr, index and toupper of records short and long, ASCII or not
--- env
LC_ALL=C.UTF-8
--- args
'{ print length($0), length(substr($0, 2)), index($0, "z"), toupper($0) }'
--- stdin
plain ascii line
café über 20€
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxé after the boundary
yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy
zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz
wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwü
stray � and � bytes, cut �

no newline at the end é
--- stdout
16 15 0 PLAIN ASCII LINE
13 12 0 CAFÉ ÜBER 20€
83 82 0 XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXÉ AFTER THE BOUNDARY
70 69 0 YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY
300 299 1 ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ
301 300 0 WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWÜ
27 26 0 STRAY � AND � BYTES, CUT �
0 0 0 
23 22 0 NO NEWLINE AT THE END É

=== the count goes with copies of the record and not with its changes
--- env
LC_ALL=C.UTF-8
--- args
'{ x = $0; y = substr($0, 1); $1 = "éé"; print length(x), length(y), length($0), length; sub(/a/, "ü", x); print length(x), toupper(x) } END { $0 = "é"; print length() }'
--- stdin
abc def
abc déf
--- stdout
7 7 6 6
7 ÜBC DEF
7 7 6 6
7 ÜBC DÉF
1

=== getline reads records the same way
--- env
LC_ALL=C.UTF-8
--- args
'NR == 1 { getline; print length($0); getline line; print length(line), length($0) }'
--- stdin
one
twé
three
--- stdout
3
5 3

=== two-byte characters change case in place, or to another length
--- env
LC_ALL=C.UTF-8
--- args
'{ print toupper($0); print tolower($0); print length(toupper($0)), length(tolower($0)) }'
--- stdin
àéîõü ı ɐ ωΩ ÀÉ ſ
plain ÿ and Ÿ, � cut
--- stdout
ÀÉÎÕÜ I Ɐ ΩΩ ÀÉ S
àéîõü ı ɐ ωω àé ſ
17 17
PLAIN Ÿ AND Ÿ, � CUT
plain ÿ and ÿ, � cut
20 20

=== every two-byte character changes case as its wide form does
--- env
LC_ALL=C.UTF-8
--- args
'{ print toupper($0) "|" tolower($0) "|" length(toupper($0)) }' two_byte_chars.txt
--- file two_byte_chars.txt < two_byte_chars.txt
--- stdout < two_byte_chars_cases.txt
