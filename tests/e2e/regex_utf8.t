=== dot takes one valid character and never a stray byte
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { print ("\377" ~ /^.$/), ("\303" ~ /^.$/), ("\300\200" ~ /^.$/), ("\303\251" ~ /^.$/), ("\342\202" ~ /^..$/), ("\364\220\200\200" ~ /./), ("\364\217\277\277" ~ /^.$/) }'
--- stdout
0 0 0 1 0 0 1

=== dot skips stray bytes in match
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { print match("\302a", /./), RLENGTH; print match("\377\377ab", /a./), RLENGTH; print match("\377", /./), RLENGTH }'
--- stdout
2 1
3 2
0 -1

=== one-character lines through the DFA
--- env
LC_ALL=C.UTF-8
--- args
'/^.$/ { print NR }'
--- stdin
é
ab
€
�
é�
x�
😀
��
--- stdout
1
3
7

=== lines with a stray byte next to a character through the DFA
--- env
LC_ALL=C.UTF-8
--- args
'/^..$/ { print NR } /x.$/ { print "x" NR }'
--- stdin
é
ab
€
�
é�
x�
😀
��
--- stdout
2

=== one-character lines without the DFA
--- env
LC_ALL=C.UTF-8
TESK_NO_DFA=1
--- args
'/^.$/ { print NR }'
--- stdin
é
ab
€
�
é�
x�
😀
��
--- stdout
1
3
7

=== lines with a stray byte next to a character without the DFA
--- env
LC_ALL=C.UTF-8
TESK_NO_DFA=1
--- args
'/^..$/ { print NR } /x.$/ { print "x" NR }'
--- stdin
é
ab
€
�
é�
x�
😀
��
--- stdout
2

=== a non-matching list takes a stray byte as one character
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { print match("\377", /[^a]/), RLENGTH; s = "a\377b\303"; print gsub(/[^a]/, "x", s), s; print match("a\303\251", /[^a]$/), RLENGTH }'
--- stdout
1 1
3 axxx
2 1

=== substitution keeps every byte that no pattern matched
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { s = "a\377b\303\251\303"; t = s; u = s; print gsub(/./, "<&>", s), s; print gsub(/x*/, "-", t), t; print gsub(/[[:alpha:]]/, "", u), u }'
--- stdout
3 <a>�<b><é>�
6 -a-�-b-é-�-
3 ��

=== split and FS by regex keep stray bytes in the pieces
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { n = split("a\377.b", p, /./); print n, length(p[2]); $0 = "x\377y"; FS = "\377"; $0 = $0; print NF }'
--- stdout
4 1
2

=== IGNORECASE finds matches after a character whose upper case is longer
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { IGNORECASE = 1; print match("ɐab", /ab/), match("ɐɐab", /ab/), match("ɐxab", /ab/), match("xɐab", /ab/), match("ɐɐɐab", /ab/), ("ɐab" ~ /ab/), ("ɐxab" ~ "AB") }'
--- stdout
2 3 3 3 4 1 1

=== IGNORECASE reports character positions of groups
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { IGNORECASE = 1; print match("ɐɐab", /(a)(b)/, m), RSTART, RLENGTH, m[1, "start"], m[2, "start"], m[2, "length"]; print match("ıſɑAB", /(s)(.)(a)/, m), RLENGTH, m[1], m[2], m[3, "start"] }'
--- stdout
3 3 2 3 4 1
2 3 ſ ɑ 4

=== IGNORECASE substitutions around growing and shrinking folds
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { IGNORECASE = 1; print gensub(/(b)/, "[\\1]", "g", "ɐbɐB"); s = "ɑbıBɫb"; print gsub(/b/, "X", s), s; t = "ɐaɐAɐ"; print split(t, p, /a/), p[1] p[2] p[3]; u = "ſıs"; print gsub(/S/, "<&>", u), u }'
--- stdout
ɐ[b]ɐ[B]
3 ɑXıXɫX
3 ɐɐɐ
2 <ſ>ı<s>

=== IGNORECASE line filter with folds, through the DFA and the engine
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { IGNORECASE = 1 } /AB/ { n++ } /^.AB$/ { m++ } $0 ~ "(^|x)AB" { k++ } END { print n, m, k }'
--- stdin
ɐab
ɐxab
ıAB
ſxab
ɫɫAb
xy
--- stdout
5 2 2
