=== regex patterns select records
--- args
'/an/ { print "an:", $0 } !/a/ { print "none:", $0 }'
--- stdin
apple
banana
cherry
--- stdout
an: banana
none: cherry
=== ~ and !~ with constants, strings and numbers
--- args
'BEGIN { print ("abc" ~ /b/), ("abc" !~ /b/), ("abc" ~ "^a"), ("cab" ~ "^a"), (12 ~ 2), ("abc" ~ ""), ("" ~ /^$/) }'
--- stdout
1 0 1 0 1 1 1
=== range patterns bounded by regexes
--- args
'/^b/, /^c/ { print NR }'
--- stdin
apple
banana
cherry
date
--- stdout
2
3
=== switch with regex cases
--- args
'BEGIN { s = "x.y"; switch (s) { case /^x\.y$/: print "dot"; break; case "x.y": print "str" } switch ("q") { case /z/: print "z"; break; default: print "default" } }'
--- stdout
dot
default
=== escapes in regex constants
--- args
'BEGIN { print ("a/b" ~ /a\/b/), ("a.c" ~ /a\.c/), ("abc" ~ /a\.c/), ("abc" ~ /a\056c/), ("x8" ~ /\8/), ("a\001" ~ /\1/), ("a1" ~ /\1/), ("a\bc" ~ /a\bc/), ("A" ~ /\x41/), ("A" ~ /\101/) }'
--- stdout
1 1 0 1 1 1 0 1 1 1
=== \y is a word boundary
--- args
'BEGIN { print ("foo bar" ~ /\ybar\y/), ("foobar" ~ /\ybar/), ("ayb" ~ /a\yb/) }'
--- stdout
1 0 0
=== traditional mode: \y is y, decoded metacharacters stay literal, no intervals
--- args
--traditional 'BEGIN { print ("ayb" ~ /a\yb/), ("a.c" ~ /a\056c/), ("abc" ~ /a\056c/), ("aa" ~ /^a{2}$/), ("a{2}" ~ /^a{2}$/) }'
--- stdout
1 1 0 0 1
=== --re-interval brings intervals to traditional mode
--- args
--traditional --re-interval 'BEGIN { print ("aa" ~ /^a{2}$/) }'
--- stdout
1
=== POSIX mode has no hexadecimal escapes
--- args
--posix 'BEGIN { print ("x41" ~ /\x41/), ("A" ~ /\x41/) }'
--- stdout
1 0
=== dynamic regexps follow their text
--- args
'{ pat = $2 } $1 ~ pat { print "match", NR }'
--- stdin
abc b
abc x
abc c
abc c
--- stdout
match 1
match 3
match 4
=== dynamic texts are compared byte for byte, not as numbers
--- args
'{ print ($1 ~ $2) }'
--- stdin
x10 10
x10 1e1
--- stdout
1
0
=== a number reformatted under a new CONVFMT is a new pattern
--- args
'BEGIN { x = 3.14159265; print ("3x14159" ~ x); CONVFMT = "%.3e"; print ("3x14159" ~ x), ("3.142e00" ~ x) }'
--- stdout
1
0 1
=== a trailing backslash in a dynamic regexp is literal
--- args
'BEGIN { x = "a\\"; print ("a\\" ~ x), ("a" ~ x) }'
--- stdout
1 0
=== IGNORECASE folds constants and dynamic regexps while it is on
--- args
'BEGIN { r = "AB"; print ("xab" ~ /AB/), ("xab" ~ r); IGNORECASE = 1; print ("xab" ~ /AB/), ("xab" ~ r), ("xAB" ~ "ab"); IGNORECASE = 0; print ("xab" ~ /AB/), ("xab" ~ r) }'
--- stdout
0 0
1 1 1
0 0
=== IGNORECASE has no effect in traditional mode
--- args
--traditional 'BEGIN { IGNORECASE = 1; print ("xab" ~ /AB/) }'
--- stdout
0
--- stderr
tesk: cmd. line:1: warning: `IGNORECASE' is a tesk extension
=== a class name outside brackets warns once
--- args
'BEGIN { if ("a" ~ /[:alpha:]/) print 1; if ("a" ~ /[:alpha:]/) print 2; if ("x" ~ /[[:alpha:]]/) print 3 }'
--- stdout
1
2
3
--- stderr
tesk: cmd. line:1: warning: regexp component `[:alpha:]' should probably be `[[:alpha:]]'
=== with lint a locale-dependent range warns once
--- args
--lint 'BEGIN { if ("x" ~ /[0-9]|[a-z]/) print 1; if ("x" ~ /[b-y]/) print 2 }'
--- stdout
1
2
--- stderr
tesk: cmd. line:1: warning: range of the form `[a-z]' is locale dependent
=== a bad dynamic regexp is fatal
--- args
'BEGIN { x = "a("; if ("a(" ~ x) print "p" }'
--- stderr
tesk: cmd. line:1: fatal: Unmatched ( or \(: /a(/
--- status
2
=== a bad dynamic regexp on input tells the record
--- args
'{ print ($0 ~ $1) }'
--- stdin
[
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) fatal: Invalid regular expression: /[/
--- status
2
=== a bad regex constant is a parse error
--- args
'BEGIN { if ("a(" ~ /a(/) print "p" }'
--- stderr
tesk: cmd. line:1: error: Unmatched ( or \(: /a(/
--- status
1
=== an untrusted pattern that is too big is fatal, not a crash
--- args
'BEGIN { for (i = 0; i < 40000; i++) { l = l "("; r = r ")" } print ("a" ~ (l "a" r)) }'
--- stderr re -n
tesk: cmd\. line:1: fatal: Regular expression too big: /\(+a\)+/\n
--- status
2
=== nested intervals are too big
--- args
'BEGIN { print ("a" ~ "(((a{1000}){1000}){1000})") }'
--- stderr
tesk: cmd. line:1: fatal: Regular expression too big: /(((a{1000}){1000}){1000})/
--- status
2

=== yes-or-no matches take only the ends of the text as line boundaries
--- args
'BEGIN { s = "a\nb"; print (s ~ /\136b/), (s ~ /a\044/), (s ~ "b\\136"), ("a\0b" ~ /^b/), (s ~ /a.b/), (s ~ /^a\nb$/) }'
--- stdout
0 0 0 0 1 1

=== yes-or-no matches agree with positions over records
--- args
'{ print ($0 ~ /^[a-c]+x{2,3}$/), match($0, /^[a-c]+x{2,3}$/), ($0 ~ /\<b/), ($0 ~ /a\y/) }'
--- stdin
abxx
a bxxx
ab
--- stdout
1 1 0 0
0 0 1 1
0 0 0 0

=== yes-or-no matches in UTF-8 with invalid bytes, folding and classes
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { IGNORECASE = 1 } { print /^.$/, /a.b/, /s/, /\xc3\xa9/, /x[[:alpha:]]/, /x[^a]/ }'
--- stdin
é
a�b
ſ
É
xy
--- stdout
1 0 0 1 0 0
0 0 0 0 0 0
1 0 1 0 0 0
1 0 0 1 0 0
0 0 0 0 1 1

=== Latin-1 letters fold in the C locale
--- args
'BEGIN { IGNORECASE = 1; print ("x\340" ~ /x\300/), ("x\300" ~ /X\340/), ("ab" ~ /x\300/) }'
--- stdout
1 1 0

=== a pattern whose automaton explodes still gets its answer
--- args
'BEGIN { srand(7); for (i = 0; i < 6000; i++) s = s (rand() < 0.5 ? "a" : "b"); t = "abbbbbbbbbbbb"; print ((s t) ~ /(a|b)*a(a|b){12}$/), ((s t "c") ~ /(a|b)*a(a|b){12}c/), (s ~ /b(a|b){12}c/) }'
--- stdout
1 1 0

=== TESK_NO_DFA set to an empty value gives the same answers
--- env
TESK_NO_DFA=
--- args
'{ print ($0 ~ /^[a-c]+x{2,3}$/), ($0 ~ "b$") }'
--- stdin
abxx
ab
--- stdout
1 0
0 1
