=== sub and gsub: & inserts the match; the count is answered
--- args
'BEGIN { s = "banana"; print sub(/a/, "[&]", s), s; s = "banana"; print gsub(/a/, "[&]", s), s; s = "banana"; print gsub(/z/, "x", s), s; IGNORECASE = 1; s = "AbA"; print gsub(/a/, "x", s), s }'
--- stdout
1 b[a]nana
3 b[a]n[a]n[a]
0 banana
2 xbx
=== gsub with empty matches
--- args
'BEGIN { s = "abc"; print gsub(/x*/, "-", s), s; s = "abc"; print gsub(/b*/, "-", s), s; s = "abc"; print gsub("", "-", s), s; s = ""; print gsub(/x*/, "-", s), s
s = "abc"; print gsub(/$/, "!", s), gsub(/^/, ">", s), s; s = "aaa"; print gsub(/^a/, "x", s), s; s = "baaac"; print gsub(/a*/, "-", s), s }'
--- stdout
4 -a-b-c-
3 -a-c-
4 -a-b-c-
1 -
1 1 >abc!
1 xaa
3 -b-c-
=== dynamic regular expressions as strings
--- args
'BEGIN { s = "a.b.c"; t = s; print gsub(".", "-", s), s, gsub("\\.", "!", t), t }'
--- stdout
5 ----- 2 a!b!c
=== replacement escapes in sub and gsub, and in gensub
--- args
'{ s = "abc"; gsub(/b/, $0, s); t = gensub(/(b)/, $0, "g", "abc"); print $0 " => " s " | " t }'
--- stdin
&
\&
\\&
\\\&
\\
\q
\1
\0
\2
[&&]
x\
--- stdout
& => abc | abc
\& => a&c | a&c
\\& => a\bc | a\bc
\\\& => a\&c | a\&c
\\ => a\\c | a\c
\q => a\qc | aqc
\1 => a\1c | abc
\0 => a\0c | abc
\2 => a\2c | ac
[&&] => a[bb]c | a[bb]c
x\ => ax\c | ax\c
=== replacement escapes of sub and gsub in POSIX mode
--- args
--posix '{ s = "abc"; gsub(/b/, $0, s); print $0 " => " s }'
--- stdin
&
\&
\\&
\\\&
\\
\q
\1
--- stdout
& => abc
\& => a&c
\\& => a\bc
\\\& => a\&c
\\ => a\c
\q => a\qc
\1 => a\1c

=== gensub: "g", a match number, and back-references
--- args
'BEGIN { print gensub(/(a)(b)/, "\\2\\1", "g", "abab"), gensub(/a/, "x", 2, "aaa"), gensub(/a/, "x", "G", "aaa"), gensub(/a/, "x", "2", "aaa"), gensub(/a/, "x", 2.9, "aaa")
print gensub(/a/, "x", "z", "aaa"), gensub(/a/, "x", -3, "aaa"), gensub(/a/, "x", 5, "aaa"), gensub(/a/, "x", "+nan" + 0, "aaa"), gensub(/(x)?b/, "[\\1]", "g", "abc") }'
--- stdout
baba axa xxx axa axa
xaa xaa aaa aaa a[]c
=== gensub: a count of 0 warns and counts as 1
--- args
'BEGIN { print gensub(/a/, "x", 0, "aaa") }'
--- stdout
xaa
--- stderr
tesk: cmd. line:1: warning: gensub: third argument of 0 treated as 1
=== gensub leaves its target alone and defaults to $0
--- args
'BEGIN { s = "aaa"; t = gensub(/a/, "b", "g", s); x = 10; y = gensub(/z/, "q", "g", x); print s, t, y, (y < 9) } { print gensub(/l/, "L", "g"); print }'
--- stdin
hello
--- stdout
aaa bbb 10 0
heLLo
hello

=== sub with no match keeps a number a number
--- args
'BEGIN { x = 10; print sub(/z/, "", x), (x < 9); x = 10; print sub(/1/, "", x), x }'
--- stdout
0 0
1 0
=== targets: an unset variable, an array element
--- args
'BEGIN { print sub(/^/, "x", v), v; a["k"] = "foo"; print gsub(/o/, "0", a["k"]), a["k"] }'
--- stdout
1 x
2 f00
=== sub on a field rebuilds $0, and only when it replaced
--- args
'BEGIN { OFS = "-" } { n = sub(/b/, "X", $2); print n, $0 }'
--- stdin
a  b   c
a  q   c
--- stdout
1-a-X-c
0-a  q   c
=== sub and gsub on $0 split the fields again
--- args
'{ n = sub(/^a +/, ""); print n, NF, $1; print gsub(/o/, "0"), $0, $2 }'
--- stdin
a  foo boo
--- stdout
1 2 foo
4 f00 b00 b00
=== a constant target: lint message, count answered, nothing changed
--- args
--lint 'BEGIN { print sub(/a/, "b", "literal"), gsub(/l/, "L", "literal") }'
--- stdout
1 2
--- stderr
tesk: cmd. line:1: warning: sub: string literal as last arg of substitute has no effect
tesk: cmd. line:1: warning: gsub: string literal as last arg of substitute has no effect

=== NUL bytes in the target and the replacement are kept
--- args
'BEGIN { s = "a\0b\0b"; n = gsub(/b/, "X", s); print n, length(s), (s == "a\0X\0X"); s = "x\0y"; gsub(/y/, "&&", s); print (s == "x\0yy"); t = gensub(/b/, "<\0>", "g", "abc"); print length(t), (t == "a<\0>c") }'
--- stdout
2 5 1
1
5 1
=== long targets
--- args
'BEGIN { s = "ab"; for (i = 0; i < 16; i++) s = s s; t = s; print gsub(/a/, "&&&", s), length(s), substr(s, 1, 8), substr(s, length(s) - 3)
print gsub(/a+/, "", s), length(s); print length(gensub(/b/, "xy", "g", s)); print gsub(/x*/, "-", s), length(s), substr(s, 1, 4); print gsub(/b/, "", t), length(t), (t ~ /^a+$/) }'
--- stdout
65536 262144 aaabaaab aaab
65536 65536
131072
65537 131073 -b-b
65536 65536 1

=== UTF-8: a byte that does not convert is one character to substitution
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { s = "a\377b"; print gsub(/[^a]/, "X", s), s; s = "\377\376ab\377"; print gsub(/b/, "B", s), (s == "\377\376aB\377"); s = "\377a\376"; print gsub(/x*/, "-", s), (s == "-\377-a-\376-") }'
--- stdout
2 aXX
1 1
4 1
=== UTF-8: empty matches step over whole characters
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { s = "aéb"; print gsub(/x*/, "-", s), s; s = "日本"; print gsub(//, "|", s), s; print gensub(/x*/, "-", 2, "éé") }'
--- stdout
4 -a-é-b-
3 |日|本|
é-é
=== UTF-8: multibyte matches and replacements
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { s = "xéyé"; print gsub(/é/, "[&]", s), s; s = "abc"; print gsub(/b/, "é&é", s), s; print gensub(/(é)(b)/, "\\2\\1", "g", "ébéb") }'
--- stdout
2 x[é]y[é]
1 aébéc
bébé
