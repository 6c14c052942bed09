# length of a field, also read in the field's own cell: the same counts as of any string

=== length of the record and of fields counts bytes in C
--- args
'{ print length($0), length, length($1), length($2) } END { $0 = 12.5; print length($0); CONVFMT = "%.2f"; $0 = 3.14159; print length($0), length(); $3 = "xyz"; print length($0), length; $0 = ""; print length }'
--- stdin
abc
Ã©té

 â‚¬ðŸ˜€x€À  the rest of a longer line Ã¼
--- stdout
3 3 3 0
4 4 4 0
0 0 0 0
41 41 11 3
4
4 4
9 9
0

=== length of the record and of fields counts characters in UTF-8, a stray byte as one
--- env
LC_ALL=C.UTF-8
--- args
'{ print length($0), length, length($1), length($2) } END { $0 = 12.5; print length($0); CONVFMT = "%.2f"; $0 = 3.14159; print length($0), length(); $3 = "xyz"; print length($0), length; $0 = ""; print length }'
--- stdin
abc
Ã©té

 â‚¬ðŸ˜€x€À  the rest of a longer line Ã¼
--- stdout
3 3 3 0
3 3 3 0
0 0 0 0
35 35 6 3
4
4 4
9 9
0

=== length of the record under lint is still measured, and warns of nothing
--- args
--lint 'length($0) > 2 { print length($0), length() }'
--- stdin
abcd
ab
--- stdout
4 4

=== characters of long texts in UTF-8: across blocks of 16 bytes, at the end, overlong, surrogate and four-byte forms
--- env
LC_ALL=C.UTF-8
--- args
'{ printf "%s ", length($0) } END { print "" }'
--- stdin
abcdefghijklmnoÃ©xyz
abcdefghijklmnâ‚¬xyzabcdefghijk
abcdefghijklmnopqrstuÃ
Ã©Ã©Ã©Ã©Ã©Ã©Ã©Ã©Ã©
abcdefghijklmnopà €íŸ¿í €à€€
abcdefghijklmnopðŸ˜€€¿À¯
€abcdefghijklmnopqrstuvwxyzâ‚
abcdefghijklmnopqrstuvwxyzá€€ï¿¿ß¿Â€
--- stdout
19 29 22 9 24 21 29 30 

=== the program printed back keeps length of a field as written
--- args
-o- '{ n = length($0) + length($2) } END { print n }'
--- stdin
abc de
--- stdout re
(?s).*\{\n\t\tn = length\(\$0\) \+ length\(\$2\)\n\t\}.*
