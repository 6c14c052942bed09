=== nested loops that can go round empty: positions and groups, with the DFA
--- args
'function show(s, re,    m, n, out, i) { n = match(s, re, m); out = n " " RLENGTH; for (i = 1; (i, "start") in m; i++) out = out " " m[i, "start"] "/" m[i, "length"]; print out }
BEGIN { show("x", "(a*|.)**"); show("x", "((a*|.)*)*"); show("xa", "((a*|.)*)*"); show("yxab", "((a*|.)*)*b"); show("", "((a*|.)*)*")
print match("x", /(a*|.)**/), RSTART, RLENGTH, ("x" ~ /((a*|.)*)*/), gensub(/((a*|.)*)*/, "<\\1|\\2>", "g", "xy")
print gensub(/(b(a?)*)*/, "[\\1|\\2]", 1, "bab") }'
--- stdout
1 1 1/1
1 1 1/1 1/1
1 2 1/2 2/1
1 4 1/3 3/1
1 0 1/0 1/0
1 1 1 1 <xy|y>
[b|a]

=== nested loops that can go round empty: positions and groups, without the DFA
--- args
'function show(s, re,    m, n, out, i) { n = match(s, re, m); out = n " " RLENGTH; for (i = 1; (i, "start") in m; i++) out = out " " m[i, "start"] "/" m[i, "length"]; print out }
BEGIN { show("x", "(a*|.)**"); show("x", "((a*|.)*)*"); show("xa", "((a*|.)*)*"); show("yxab", "((a*|.)*)*b"); show("", "((a*|.)*)*")
print match("x", /(a*|.)**/), RSTART, RLENGTH, ("x" ~ /((a*|.)*)*/), gensub(/((a*|.)*)*/, "<\\1|\\2>", "g", "xy")
print gensub(/(b(a?)*)*/, "[\\1|\\2]", 1, "bab") }'
--- env
TESK_NO_DFA=1
--- stdout
1 1 1/1
1 1 1/1 1/1
1 2 1/2 2/1
1 4 1/3 3/1
1 0 1/0 1/0
1 1 1 1 <xy|y>
[b|a]

=== UTF-8: a stray byte is no word character for \y, \B and \<, with the DFA
--- args
'BEGIN { print match("\301", /\y()\301/), ("\301" ~ /\y()\301/), match("a\301", /a\y/), ("a\301" ~ /a\y/), match("\301", /\B\301/), ("\301" ~ /\<\301/), ("\301a" ~ /\301\ya/)
re = "\\y()\301"; print match("\301", re), ("\301" ~ re) }'
--- env
LC_ALL=C.UTF-8
--- stdout
0 0 1 1 1 0 1
0 0

=== UTF-8: a stray byte is no word character for \y, \B and \<, without the DFA
--- args
'BEGIN { print match("\301", /\y()\301/), ("\301" ~ /\y()\301/), match("a\301", /a\y/), ("a\301" ~ /a\y/), match("\301", /\B\301/), ("\301" ~ /\<\301/), ("\301a" ~ /\301\ya/)
re = "\\y()\301"; print match("\301", re), ("\301" ~ re) }'
--- env
LC_ALL=C.UTF-8
TESK_NO_DFA=1
--- stdout
0 0 1 1 1 0 1
0 0

=== ^ and $ anchor at the ends of the subject only, also after a newline the pattern takes, with the DFA
--- args
'BEGIN { print match("\n", /.^/), ("\n" ~ /.^/), match("\n", /$./), ("\n" ~ /$./), match("a\nb", /a\n^b/), ("a\nb" ~ /a$\nb/)
print match("a\nb", /x|^b/), match("a\nb", /(\n^b)/), match("a\nb", /a(|\n^)/), RLENGTH, match("a\nb", /(a$|b)+/), RSTART, RLENGTH
print match("\nx", /(^|\n)x/), RLENGTH, match("a\n", /\n$/), gensub(/(.^|.$)/, "<\\1>", "g", "a\nb"), (t = "a\nb") gsub(/^|$/, "|", t) t }'
--- stdout
0 0 0 0 0 0
0 0 1 1 3 3 1
1 2 2 a
<b> a
b2|a
b|

=== ^ and $ anchor at the ends of the subject only, also after a newline the pattern takes, without the DFA
--- args
'BEGIN { print match("\n", /.^/), ("\n" ~ /.^/), match("\n", /$./), ("\n" ~ /$./), match("a\nb", /a\n^b/), ("a\nb" ~ /a$\nb/)
print match("a\nb", /x|^b/), match("a\nb", /(\n^b)/), match("a\nb", /a(|\n^)/), RLENGTH, match("a\nb", /(a$|b)+/), RSTART, RLENGTH
print match("\nx", /(^|\n)x/), RLENGTH, match("a\n", /\n$/), gensub(/(.^|.$)/, "<\\1>", "g", "a\nb"), (t = "a\nb") gsub(/^|$/, "|", t) t }'
--- env
TESK_NO_DFA=1
--- stdout
0 0 0 0 0 0
0 0 1 1 3 3 1
1 2 2 a
<b> a
b2|a
b|

=== anchors inside loops that can go round empty: the match and its groups, with the DFA
--- args
'BEGIN { print match("a a", /(^|[ab]|\>|$\>)*/, m), RLENGTH, m[1], match("aba a", /(\B|\<|b|.|  |\B(^)| \>)*/, m), RLENGTH, m[1], ("x" ~ /(( |\y)**|(())|((\B)?|b|^){2})*/) }'
--- stdout
1 1 a 1 5 a 1

=== anchors inside loops that can go round empty: the match and its groups, without the DFA
--- args
'BEGIN { print match("a a", /(^|[ab]|\>|$\>)*/, m), RLENGTH, m[1], match("aba a", /(\B|\<|b|.|  |\B(^)| \>)*/, m), RLENGTH, m[1], ("x" ~ /(( |\y)**|(())|((\B)?|b|^){2})*/) }'
--- env
TESK_NO_DFA=1
--- stdout
1 1 a 1 5 a 1

=== stacked repetition operators make one repetition, with the DFA
--- args
'BEGIN { print match("aaa", /a++++++++++++++++++++++/), RLENGTH, match("xaay", /xa+?*y/), ("a" ~ /^a{2,}*$/), ("aa" ~ /^a{2,}*$/), match("aa", /(a)+*/, m), m[1] }'
--- stdout
1 3 1 0 1 1 a

=== stacked repetition operators make one repetition, without the DFA
--- args
'BEGIN { print match("aaa", /a++++++++++++++++++++++/), RLENGTH, match("xaay", /xa+?*y/), ("a" ~ /^a{2,}*$/), ("aa" ~ /^a{2,}*$/), match("aa", /(a)+*/, m), m[1] }'
--- env
TESK_NO_DFA=1
--- stdout
1 3 1 0 1 1 a

=== multi-line records: ^ and $ hold at the ends of the record, with the DFA
--- args
'BEGIN { RS = "" } { print NR, /^b/, /a$/, /a.^b/, /a\n^b/, match($0, /^.*$/), RLENGTH }'
--- stdin
a
b

b
a
--- stdout
1 0 0 0 0 1 3
2 1 1 0 0 1 3

=== multi-line records: ^ and $ hold at the ends of the record, without the DFA
--- args
'BEGIN { RS = "" } { print NR, /^b/, /a$/, /a.^b/, /a\n^b/, match($0, /^.*$/), RLENGTH }'
--- env
TESK_NO_DFA=1
--- stdin
a
b

b
a
--- stdout
1 0 0 0 0 1 3
2 1 1 0 0 1 3

=== a wide interval of any character, C
--- args
'BEGIN { s = sprintf("%50s\001", ""); print ("aaa\001" ~ /.{,1000}\001/), ("aaa" ~ /.{,1000}\001/), match(s, /.{,1000}\001/), RLENGTH, match("x\001y\001", /.{,1000}\001/), RLENGTH, ("\001" ~ /^.{,1000}\001$/) }'
--- stdout
1 0 1 51 1 4 1

=== a wide interval of any character, C.UTF-8
--- args
'BEGIN { s = sprintf("%50s\001", ""); print ("aaa\001" ~ /.{,1000}\001/), ("aaa" ~ /.{,1000}\001/), match(s, /.{,1000}\001/), RLENGTH, match("x\001y\001", /.{,1000}\001/), RLENGTH, ("\001" ~ /^.{,1000}\001$/) }'
--- env
LC_ALL=C.UTF-8
--- stdout
1 0 1 51 1 4 1

=== a wide interval of any character, C without the DFA
--- args
'BEGIN { s = sprintf("%50s\001", ""); print ("aaa\001" ~ /.{,1000}\001/), ("aaa" ~ /.{,1000}\001/), match(s, /.{,1000}\001/), RLENGTH, match("x\001y\001", /.{,1000}\001/), RLENGTH, ("\001" ~ /^.{,1000}\001$/) }'
--- env
TESK_NO_DFA=1
--- stdout
1 0 1 51 1 4 1
