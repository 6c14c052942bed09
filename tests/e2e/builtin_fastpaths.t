=== pieces of fields are read where they lie and keep their text when the record changes
--- file prog.awk
{
	s = substr($0, 3); t = substr($2, 2, 2); u = substr(substr($0, 2), 2, 4)
	print length($0), length(s), s "|" t "|" u "|", index($0, "c"), index(s, "c"), toupper(t) tolower($1)
	$2 = "QQ"; print s "|" t "|" u "|" $0
	print substr($0, 2) (getline) substr($0, 2) "|" $0
}
--- args
-f prog.awk
--- stdin
abcdef Xyz ghic
second LINE c
third x
fourth
--- stdout
15 13 cdef Xyz ghic|yz|cdef| 3 1 YZabcdef
cdef Xyz ghic|yz|cdef|abcdef QQ ghic
bcdef QQ ghic1econd LINE c|second LINE c
7 5 ird x||ird | 0 0 third
ird x||ird |third QQ
hird QQ1ourth|fourth

=== pieces and case changes of variables, numbers and elements leave their sources alone
--- args
'BEGIN { s = "abcdef"; t = substr(s, 2, 3); u = substr(s, 4); sub(/b/, "X", s); s = s "!"; print t, u, s
	x = 123.5; print substr(x, 2), substr(x + 1, 1, 3), x
	m = "mIxEd"; print toupper(m), tolower(m "CAT"), m, toupper(0.5 * 3), toupper(1e6 "x")
	a[1] = "aB"; print toupper(a[1]) tolower(a[1]), a[1], length(a[1]) + length(a[1] a[1]), a[1] }'
--- stdout
bcd def aXcdef!
23.5 124 123.5
MIXED mixedcat mIxEd 1.5 1000000X
ABab aB 6 aB

=== case changes of ASCII text across 16-byte blocks
--- args
'BEGIN { c = "aZ@[`{zA m"; for (i = 1; i <= 40; i++) { s = s substr(c, i % 10 + 1, 1); if (i % 7 == 0 || i == 15 || i == 16 || i == 17 || i == 32 || i == 33) print i, toupper(s) "|" tolower(s) "|" toupper(s "") } }'
--- stdout
7 Z@[`{ZA|z@[`{za|Z@[`{ZA
14 Z@[`{ZA MAZ@[`|z@[`{za maz@[`|Z@[`{ZA MAZ@[`
15 Z@[`{ZA MAZ@[`{|z@[`{za maz@[`{|Z@[`{ZA MAZ@[`{
16 Z@[`{ZA MAZ@[`{Z|z@[`{za maz@[`{z|Z@[`{ZA MAZ@[`{Z
17 Z@[`{ZA MAZ@[`{ZA|z@[`{za maz@[`{za|Z@[`{ZA MAZ@[`{ZA
21 Z@[`{ZA MAZ@[`{ZA MAZ|z@[`{za maz@[`{za maz|Z@[`{ZA MAZ@[`{ZA MAZ
28 Z@[`{ZA MAZ@[`{ZA MAZ@[`{ZA |z@[`{za maz@[`{za maz@[`{za |Z@[`{ZA MAZ@[`{ZA MAZ@[`{ZA 
32 Z@[`{ZA MAZ@[`{ZA MAZ@[`{ZA MAZ@|z@[`{za maz@[`{za maz@[`{za maz@|Z@[`{ZA MAZ@[`{ZA MAZ@[`{ZA MAZ@
33 Z@[`{ZA MAZ@[`{ZA MAZ@[`{ZA MAZ@[|z@[`{za maz@[`{za maz@[`{za maz@[|Z@[`{ZA MAZ@[`{ZA MAZ@[`{ZA MAZ@[
35 Z@[`{ZA MAZ@[`{ZA MAZ@[`{ZA MAZ@[`{|z@[`{za maz@[`{za maz@[`{za maz@[`{|Z@[`{ZA MAZ@[`{ZA MAZ@[`{ZA MAZ@[`{

=== UTF-8: case changes with multibyte letters and stray bytes at the block edges
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { base = "abcdefghijklmnop"; n = split("√© ƒ± √ü \377 ·∫û ‚Ç¨ \303", m, " "); for (k = 1; k <= n; k++) for (i = 14; i <= 17; i++) { s = substr(base base, 1, i) m[k] "xyZ"; u = toupper(s); l = tolower(u); print length(s), length(u), length(l), u, l } }'
--- stdout
18 18 18 ABCDEFGHIJKLMN√âXYZ abcdefghijklmn√©xyz
19 19 19 ABCDEFGHIJKLMNO√âXYZ abcdefghijklmno√©xyz
20 20 20 ABCDEFGHIJKLMNOP√âXYZ abcdefghijklmnop√©xyz
21 21 21 ABCDEFGHIJKLMNOPA√âXYZ abcdefghijklmnopa√©xyz
18 18 18 ABCDEFGHIJKLMNIXYZ abcdefghijklmnixyz
19 19 19 ABCDEFGHIJKLMNOIXYZ abcdefghijklmnoixyz
20 20 20 ABCDEFGHIJKLMNOPIXYZ abcdefghijklmnopixyz
21 21 21 ABCDEFGHIJKLMNOPAIXYZ abcdefghijklmnopaixyz
18 18 18 ABCDEFGHIJKLMN√üXYZ abcdefghijklmn√üxyz
19 19 19 ABCDEFGHIJKLMNO√üXYZ abcdefghijklmno√üxyz
20 20 20 ABCDEFGHIJKLMNOP√üXYZ abcdefghijklmnop√üxyz
21 21 21 ABCDEFGHIJKLMNOPA√üXYZ abcdefghijklmnopa√üxyz
18 18 18 ABCDEFGHIJKLMNˇXYZ abcdefghijklmnˇxyz
19 19 19 ABCDEFGHIJKLMNOˇXYZ abcdefghijklmnoˇxyz
20 20 20 ABCDEFGHIJKLMNOPˇXYZ abcdefghijklmnopˇxyz
21 21 21 ABCDEFGHIJKLMNOPAˇXYZ abcdefghijklmnopaˇxyz
18 18 18 ABCDEFGHIJKLMN·∫ûXYZ abcdefghijklmn√üxyz
19 19 19 ABCDEFGHIJKLMNO·∫ûXYZ abcdefghijklmno√üxyz
20 20 20 ABCDEFGHIJKLMNOP·∫ûXYZ abcdefghijklmnop√üxyz
21 21 21 ABCDEFGHIJKLMNOPA·∫ûXYZ abcdefghijklmnopa√üxyz
18 18 18 ABCDEFGHIJKLMN‚Ç¨XYZ abcdefghijklmn‚Ç¨xyz
19 19 19 ABCDEFGHIJKLMNO‚Ç¨XYZ abcdefghijklmno‚Ç¨xyz
20 20 20 ABCDEFGHIJKLMNOP‚Ç¨XYZ abcdefghijklmnop‚Ç¨xyz
21 21 21 ABCDEFGHIJKLMNOPA‚Ç¨XYZ abcdefghijklmnopa‚Ç¨xyz
18 18 18 ABCDEFGHIJKLMN√XYZ abcdefghijklmn√xyz
19 19 19 ABCDEFGHIJKLMNO√XYZ abcdefghijklmno√xyz
20 20 20 ABCDEFGHIJKLMNOP√XYZ abcdefghijklmnop√xyz
21 21 21 ABCDEFGHIJKLMNOPA√XYZ abcdefghijklmnopa√xyz

=== UTF-8: lengths, positions and pieces of multibyte fields and of pieces of them
--- env
LC_ALL=C.UTF-8
--- args
'{ s = substr($0, 3); print length($0), length(s), index($0, "o"), index(s, "o"), index(s, "√©"), substr($0, 2, 3), length(substr($0, 2, 3)), index(substr($0, 2), "\377"), substr(s, length(s)) }'
--- stdin
a√©bo√©ˇo
ˇ√ab‚Ç¨o
plain words only
--- stdout
7 5 4 2 3 √©bo 3 5 o
6 4 6 4 0 √ab 3 0 o
16 14 8 6 0 lai 3 0 y

=== numbers answered by built-ins, kept and used at once
--- args
'{ n = length($0); m = index($0, "b") + length($1); k = split($0, a); print n, m, k, n + k, $0, a[1], length(a), length() }'
--- stdin
ab cd
b
--- stdout
5 4 2 7 ab cd ab 2 5
1 2 1 2 b b 1 1

=== split on one character: metacharacters are plain, a blank splits by default
--- args
'BEGIN { s = "a.b|c\\d e  f"; n = split(s, a, "."); print n, a[1], a[2]; n = split(s, a, "|"); print n, a[1], a[2]; n = split(s, a, "\\"); print n, a[1], a[2]; n = split(s, a, " "); print n, a[1], a[2], a[3]; n = split(" x  y ", a, " "); print n, "<" a[1] ">", "<" a[2] ">"; print split(" x  y ", a, / /), split("a.b", a, /./) }'
--- stdout
2 a b|c\d e  f
2 a.b c\d e  f
2 a.b|c d e  f
3 a.b|c\d e f
2 <x> <y>
5 4

=== split on one character: empty pieces at both ends and between, and the separators
--- args
'BEGIN { n = split(",a,,b,", a, ",", s); for (i = 0; i <= n; i++) printf "%d <%s> <%s>\n", i, (i in a) ? a[i] : "-", (i in s) ? s[i] : "-"; print split(",", a, ","), length(a[1]), length(a[2]), split("x", a, ","), a[1] }'
--- stdout
0 <-> <->
1 <> <,>
2 <a> <,>
3 <> <,>
4 <b> <,>
5 <> <->
2 0 0 1 x

=== split on a NUL byte, and pieces holding NUL bytes
--- args
'BEGIN { n = split("a\0b\0\0c", a, "\0"); for (i = 1; i <= n; i++) printf "%d:%d:%s\n", i, length(a[i]), a[i] == "" ? "empty" : a[i]; n = split("a\0xb", a, "x"); print n, length(a[1]), index(a[1], "\0") }'
--- stdout
1:1:a
2:1:b
3:0:empty
4:1:c
2 2 2

=== UTF-8: a byte inside a multibyte character does not split it
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { n = split("a√©b\251c", a, "\251"); print n, a[1], length(a[1]), a[2]; n = split("a√©b√©c", a, "√©"); print n, a[1], a[2], a[3]; print split("x‚Ç¨y", a, "\202"), split("x‚Ç¨y", a, "‚Ç¨") }'
--- stdout
2 a√©b 3 c
3 a b c
1 2

=== the same bytes in the C locale are split byte by byte
--- args
'BEGIN { print split("a√©b\251c", a, "\251"), length(a[1]), split("x‚Ç¨y", a, "\202"), length(a[2]) }'
--- stdout
3 2 2 2

=== a one-character separator is case-exact under IGNORECASE, a regular expression is not
--- args
'BEGIN { IGNORECASE = 1; print split("aAbA", t, "a"), t[2], split("aAbA", t, /a/), split("aAbA", t, "[a]") }'
--- stdout
2 AbA 4 4

=== gsub with a plain string: left to right without overlap, & and its escapes
--- args
'BEGIN { s = "aaa"; print gsub(/aa/, "x", s), s; s = "banana"; print gsub("an", "<&>", s), s; s = "banana"; print gsub(/a/, "\\&", s), s; s = "banana"; print gsub(/na/, "\\\\&", s), s; s = "aaaa"; print sub("aa", "b", s), s; print gensub(/a/, "x", 2, "banana"), gensub("an", "[&]", "g", "banana"), gensub(/an/, "\\0\\1|", "g", "banana"), gensub(/n/, "N", 3, "banana") }'
--- stdout
1 xa
2 b<an><an>a
3 b&n&n&
2 ba\na\na
1 baa
banxna b[an][an]a ban|an|a banana

=== gsub: empty matches, an empty pattern, and replacements that remove or grow
--- args
'BEGIN { s = "abc"; print gsub(/x*/, "-", s), s; s = "abc"; print gsub(//, "-", s), s; s = "aXa"; print gsub(/a/, "", s), s; s = "a"; print gsub("a", "bb", s), s; s = "ab"; print gsub("ab", "&&&&", s), s }'
--- stdout
4 -a-b-c-
4 -a-b-c-
2 X
1 bb
1 abababab

=== gsub with a plain string on $0, numbers and NUL bytes
--- args
'{ n = gsub(/o/, "0"); print n, $0, NF, $2 } END { x = 100; print sub(/2/, "y", x), x, x + 1; y = 1200; print gsub(/0/, "", y), y, y + 1; s = "a\0b\0"; print gsub("\0", "-", s), s }'
--- stdin
foo boo
none here
--- stdout
4 f00 b00 2 b00
1 n0ne here 2 here
0 100 101
2 12 13
2 a-b-

=== UTF-8: plain-string patterns of multibyte characters and stray bytes
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { s = "√©a√©"; print gsub("√©", "E", s), s; s = "\303\303\251"; print gsub("√©", "e", s), length(s); s = "‚Ç¨‚Ç¨"; print gsub("‚Ç¨", "&&", s), s, length(s) }'
--- stdout
2 EaE
1 2
2 ‚Ç¨‚Ç¨‚Ç¨‚Ç¨ 4

=== dynamic patterns that change between records, and several used in turn at one place
--- args
'BEGIN { p[1] = "fo+"; p[2] = "o$"; p[3] = "fo+" } { r = ($2 ~ $1) ? "yes" : "no"; for (i = 1; i <= 3; i++) n[i] += ($0 ~ p[i]); print NR, r } END { print n[1], n[2], n[3] }'
--- stdin
a+ caab
^b caab
a+ xyz
x|y xyz
a+ aaa foo
--- stdout
1 yes
2 no
3 no
4 yes
5 yes
1 1 1

=== IGNORECASE changing between uses of the same dynamic pattern
--- args
'BEGIN { p = "ab"; split("AB ab Ab", t, " "); for (k = 1; k <= 6; k++) { IGNORECASE = k % 2; printf "%d%d%d%d ", (t[1] ~ p), (t[2] ~ p), (t[3] ~ p), (t[1] ~ /ab/); q = k % 3 ? "b" : "B"; printf "%d %d\n", ("aB" ~ q), match("xAb", q) } }'
--- stdout
1111 1 3
0100 0 3
1111 1 3
0100 0 3
1111 1 3
0100 1 0

=== a dynamic pattern from a number is its text, byte for byte
--- args
'BEGIN { p = 1; print ("x1.0" ~ p), ("10" ~ p); p = "1.0"; print ("1x0" ~ p), ("10" ~ p); p = 1; print ("21" ~ p), ("2" ~ p); p = 0.1 + 0.2; print ("0.3" ~ p), ("0x3" ~ p) }'
--- stdout
1 1
1 0
1 0
1 1

=== UTF-8: substr lint of a multibyte field whose characters are not counted
--- env
LC_ALL=C.UTF-8
--- args
--lint '{ print substr($0, 5, 20) "|" substr($0, 12) "|" substr($0, 20, 2) "|" substr($0, 11, 1) "|" substr($2, 3, 9) }'
--- stdin
h√©llo w√∂rld
--- stdout
o w√∂rld|||d|rld
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) warning: substr: length 20 at start index 5 exceeds length of first argument (11)
tesk: cmd. line:1: (FILENAME=- FNR=1) warning: substr: start index 12 is past end of string
tesk: cmd. line:1: (FILENAME=- FNR=1) warning: substr: start index 20 is past end of string
tesk: cmd. line:1: (FILENAME=- FNR=1) warning: substr: length 9 at start index 3 exceeds length of first argument (5)

=== UTF-8: character counts of long texts with stray bytes, overlong forms and surrogates across 16-byte blocks
--- env
LC_ALL=C.UTF-8
--- args
'{ print length($0), length(substr($0, 2)), index($0, "z") }'
--- stdin
√©aÌ†Ä√©©Ì†Äbcx
bcx√©©‚Ç¨xx√©©‚Ç¨
√©√©xxxx√©©xÌ†Äx
xxxxxxx‚Ç¨xx√©©‡ÄÄ
xxbc√Ä‡ÄÄxxÌ†Äxxz
‡ÄÄxxxxxxz√©©xx√x
‡ÄÄ√©©aüòÄ‚Ç¨‡ÄÄ‡ÄÄx√©xx√xx‚Ç¨
√©üò‡ÄÄxüòÄ√xx√©xxxx¿Äxxx√üò
x‚Ç¨x√©©axxxx‚Ç¨xüòÄxxx‡ÄÄxxxbc
xxxxxÌ†ÄzxÌ†ÄüòxxÄx‚Ç¨xx‚Ç¨xxx‚Ç¨
xxÌ†Äxxxxx√©©xxxxx‚Ç¨‡ÄÄ‚Ç¨xxxüò
üòüò√xxx¿Äxz√x√©√©√©©xx√©©xxÌ†Ä
x¿ÄxxxxxxxüòÄÌ†Ä√©©Ì†Äxz‡ÄÄxxxxx√©x‡ÄÄx
xx√©xxxÌ†Äxxxx‚Ç¨¿Ä‡ÄÄxxxxxxxxxxxxxxxÌ†Ä
x‡ÄÄbcÄ‚Ç¨xüòÄxxzxüòÄxxbc‡ÄÄüòx√xxxbcxÌ†ÄxxÌ†Äxx¿ÄbcüòÄ¿Ä¿Ä
√xxxxxxxüòÄzbcaxx‚Ç¨bcxÌ†Äxxxzbcx√©üòÄxx‡ÄÄxÄxxaxx‡ÄÄ‡ÄÄüòxx
--- stdout
13 12 0
11 10 0
13 12 0
15 14 0
16 15 16
16 15 10
22 21 0
26 25 0
24 23 0
28 27 9
28 27 0
29 28 14
35 34 21
37 36 0
52 51 13
54 53 10

=== UTF-8: index of one ASCII byte with multibyte characters and stray bytes before it, across 16-byte blocks
--- env
LC_ALL=C.UTF-8
--- args
'{ print index($0, "o"), index($0, "b"), index(substr($0, 3), "o") }'
--- stdin
aaaaaaaaaaaaaa√©occccc
aaaaaaaaaaaaaa√©bbboccccc
aaaaaaaaaaaaaa√©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaa‚Ç¨occccc
aaaaaaaaaaaaaa‚Ç¨bbboccccc
aaaaaaaaaaaaaa‚Ç¨bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaa©occccc
aaaaaaaaaaaaaa©bbboccccc
aaaaaaaaaaaaaa©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaao√©o
aaaaaaaaaaaaaa
aaaaaaaaaaaaaaa√©occccc
aaaaaaaaaaaaaaa√©bbboccccc
aaaaaaaaaaaaaaa√©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaa‚Ç¨occccc
aaaaaaaaaaaaaaa‚Ç¨bbboccccc
aaaaaaaaaaaaaaa‚Ç¨bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaa©occccc
aaaaaaaaaaaaaaa©bbboccccc
aaaaaaaaaaaaaaa©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaao√©o
aaaaaaaaaaaaaaa
aaaaaaaaaaaaaaaa√©occccc
aaaaaaaaaaaaaaaa√©bbboccccc
aaaaaaaaaaaaaaaa√©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaa‚Ç¨occccc
aaaaaaaaaaaaaaaa‚Ç¨bbboccccc
aaaaaaaaaaaaaaaa‚Ç¨bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaa©occccc
aaaaaaaaaaaaaaaa©bbboccccc
aaaaaaaaaaaaaaaa©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaao√©o
aaaaaaaaaaaaaaaa
aaaaaaaaaaaaaaaaa√©occccc
aaaaaaaaaaaaaaaaa√©bbboccccc
aaaaaaaaaaaaaaaaa√©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaaa‚Ç¨occccc
aaaaaaaaaaaaaaaaa‚Ç¨bbboccccc
aaaaaaaaaaaaaaaaa‚Ç¨bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaaa©occccc
aaaaaaaaaaaaaaaaa©bbboccccc
aaaaaaaaaaaaaaaaa©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaaao√©o
aaaaaaaaaaaaaaaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa√©occccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa√©bbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa√©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa‚Ç¨occccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa‚Ç¨bbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa‚Ç¨bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa©occccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa©bbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaao√©o
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa√©occccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa√©bbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa√©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa‚Ç¨occccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa‚Ç¨bbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa‚Ç¨bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa©occccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa©bbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa©bbbbbbbbbbbbbbbbbbbboccccc
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaao√©o
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
--- stdout
16 0 14
19 16 17
36 16 34
16 0 14
19 16 17
36 16 34
16 0 14
19 16 17
36 16 34
15 0 13
0 0 0
17 0 15
20 17 18
37 17 35
17 0 15
20 17 18
37 17 35
17 0 15
20 17 18
37 17 35
16 0 14
0 0 0
18 0 16
21 18 19
38 18 36
18 0 16
21 18 19
38 18 36
18 0 16
21 18 19
38 18 36
17 0 15
0 0 0
19 0 17
22 19 20
39 19 37
19 0 17
22 19 20
39 19 37
19 0 17
22 19 20
39 19 37
18 0 16
0 0 0
33 0 31
36 33 34
53 33 51
33 0 31
36 33 34
53 33 51
33 0 31
36 33 34
53 33 51
32 0 30
0 0 0
34 0 32
37 34 35
54 34 52
34 0 32
37 34 35
54 34 52
34 0 32
37 34 35
54 34 52
33 0 31
0 0 0
