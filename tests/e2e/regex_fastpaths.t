=== plain strings are found left to right without overlap
--- args
'BEGIN { s = "abababa"; print gsub(/aba/, "X", s), s; print match("xxabcabc", /abc/), RLENGTH; print split("a::b::c", p, "::"), p[3]; $0 = "1::2::3"; FS = "::"; $0 = $0; print NF, $2 }'
--- stdout
2 XbX
3 3
3 c
3 2

=== runs of one byte set, with empty matches between them
--- args
'BEGIN { s = "a12b345c"; print gsub(/[0-9]+/, "#", s), s; t = "abc"; print gsub(/x*/, "-", t), t; u = "abc"; print gsub(/b*/, "-", u), u; FS = "[,;]+"; $0 = "a,;b;;c"; print NF, $3 }'
--- stdout
2 a#b#c
4 -a-b-c-
3 -a-c-
3 c

=== leftmost, then longest, and anchors inside repeated groups
--- args
'BEGIN { print match("abcd", /abcd|c/), RLENGTH; print match("xabcd", /(a|ab)(c|bcd)/, m), RLENGTH, m[1], m[2]; print match("ba", /(^a|b)+/), RLENGTH; print match("aab", /(^a|b)+/), RLENGTH; print match("bab", /(b|a$)+/), RLENGTH }'
--- stdout
1 4
2 4 a bcd
1 1
1 1
1 1

=== dynamic patterns used in turn, also across a change of IGNORECASE
--- args
'BEGIN { p[0] = "abc"; p[1] = "b+c"; for (i = 1; i <= 6; i++) { IGNORECASE = i > 3; printf "%d", ("xABBC" ~ p[i % 2]) } print "" }'
--- stdout
000010

=== a field separator anchored at the start matches only there
--- args
'BEGIN { FS = "^x" } { print NF, "[" $1 "]", "[" $2 "]" }'
--- stdin
xaxb
--- stdout
2 [] [axb]

=== a record separator of digits, with the text it matched
--- args
'BEGIN { RS = "[0-9]+" } { print NR, $0, RT }'
--- stdin -n
a1b22c333
--- stdout
1 a 1
2 b 22
3 c 333

=== gensub fills in groups, and counts matches it leaves alone
--- args
'BEGIN { print gensub(/(a)(b)?/, "<\\1\\2>", "g", "abaab"); print gensub(/o+/, "0", 2, "foo boo zoo") }'
--- stdout
<ab><a><ab>
foo b0 zoo
