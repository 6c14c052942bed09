# Record splitting by the default FS and by one character: blanks, tabs
# and newlines are the only default separators (other control bytes,
# NUL and high bytes are field text) wherever they fall in the record;
# a one-character FS never splits inside a multibyte character; paragraph
# mode splits at runs of blanks, tabs and newlines and sets RT.
=== the default FS splits only at blanks, tabs and newlines
--- args
'BEGIN { $0 = "a\rb\fc\vd e\001f\tg\nh\0i j"; print NF; for (i = 1; i <= NF; i++) printf "%d ", length($i); print "" }'
--- stdout
5
7 3 1 3 1 

=== fields of every length around eight bytes, at the record end too
--- args
'{ printf "%d:", NF; for (i = 1; i <= NF; i++) printf " %d", length($i); print "" }'
--- stdin
aaaaaaa bbbbbbbb ccccccccc dddddddddddddddd e
 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
x		yyyyyyyyy  
qqqqqqqq
--- stdout
5: 7 8 9 16 1
1: 38
2: 1 9
1: 8

=== high bytes are field text under the default FS, in C and in UTF-8
--- args
'{ print NF, $2, length($1) }'
--- stdin
été	naïve x
--- stdout
3 naïve 5

=== high bytes in UTF-8 count as characters
--- env
LC_ALL=C.UTF-8
--- args
'{ print NF, $2, length($1) }'
--- stdin
été	naïve x
--- stdout
3 naïve 3

=== a one-character FS in UTF-8 splits at every separator between characters
--- env
LC_ALL=C.UTF-8
--- args
-F, '{ print NF; for (i = 1; i <= NF; i++) printf "[%s]", $i; print "" }'
--- stdin
é,ü,,€,
--- stdout
5
[é][ü][][€][]

=== a one-character FS that is part of a multibyte character does not split it
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { FS = "\251" } { print NF, length($1) }'
--- stdin
aéb©c
--- stdout
1 5

=== the same FS byte splits everywhere in the C locale
--- args
'BEGIN { FS = "\251" } { print NF }'
--- stdin
aéb©c
--- stdout
3

=== an ASCII FS next to a stray byte in UTF-8
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { FS = ":"; $0 = "a\303:b\377:c"; print NF, length($1), length($2), $3 }'
--- stdout
3 2 2 c

=== paragraph mode splits on blanks, tabs and newlines; no field at either end
--- args
'BEGIN { RS = "" } { printf "%d:", NF; for (i = 1; i <= NF; i++) printf " [%s]", $i; print "" }'
--- stdin


 a b 
c	d	

e
 f 
--- stdout
4: [a] [b] [c] [d]
2: [e] [f]

=== paragraph mode: assigning FS " " again and other FS values
--- args
'BEGIN { RS = "" } { n = NF; FS = ":"; $0 = $0; m = NF; FS = " "; $0 = $0; print n, m, NF, $2 }'
--- stdin
a:b c
d
--- stdout
3 3 3 c

=== paragraph mode: RT is each record's run of newlines, also after RT was assigned
--- args
'BEGIN { RS = "" } { r = RT; gsub(/\n/, "n", r); print $1, r; RT = "x" "yz" }'
--- stdin
a



b


c

d
--- stdout
a nnnn
b nnn
c nn
d n
