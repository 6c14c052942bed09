# Faults that fuzzing found, each as the smallest run that shows it.
=== a repetition right after an anchor is an ordinary character, for ~ as for match
--- args
'BEGIN { n = split(":*:x*:A*:*x:x", s, ":")
  for (i = 1; i <= n; i++) print (s[i] ~ /A*^*/), match(s[i], /A*^*/), (s[i] ~ /^*x/), (s[i] ~ /^+x/) }'
--- stdout
0 0 0 0
1 1 0 0
0 0 0 0
0 0 0 0
1 1 1 0
0 0 0 0
=== a minus sign as the precision leaves it at -1: nothing is padded or cut
--- args
'BEGIN { printf "%.-d|%5.-d|%05.-d|%.-s|%5.-s|%.-x|%.-5d|%.-f\n", 42, 42, 42, "abc", "abc", 42, 42, 1.5 }'
--- stdout
42|   42|   42|abc|  abc|2a|42|1.500000
=== case folding past a character whose upper case is longer finds the next character
--- env
LC_ALL=C.UTF-8
--- args
-v IGNORECASE=1 '{ print match($0, /x+/), RLENGTH, ($0 ~ /x/), gsub(/x/, "y"), $0 }'
--- stdin
ʝx
ʝxxx
aʝ-x
--- stdout
2 1 1 1 ʝy
2 3 1 3 ʝyyy
4 1 1 1 aʝ-y
=== case folding applies to a character written with a needless backslash
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { IGNORECASE = 1; print match("q", "\\q"), match("q", "\\Q"), ("Q" ~ "x*\\q"), match("aé", "\\É"), match("a b", "\\W") }'
--- stdout
1 1 1 2 2
=== the same in a single-byte locale
--- args
'BEGIN { IGNORECASE = 1; print match("q", "\\q"), match("q", "\\Q"), ("Q" ~ "x*\\q"), match("a b", "\\W") }'
--- stdout
1 1 1 2
=== -v IGNORECASE=0 and -v LINT=0 turn folding and lint off (input text counts by its number)
--- args
-v IGNORECASE=0 -v LINT=0 'BEGIN { print ("Q" ~ "q"), x; IGNORECASE = "0"; print ("Q" ~ "q") }'
--- stdout
0 
1
=== -v IGNORECASE=1 turns folding on
--- args
-v IGNORECASE=1 'BEGIN { print ("Q" ~ "q") }'
--- stdout
1
=== an escaped comma inside an interval is its comma, for ~ as for match
--- args
'BEGIN { s = "aaab ab"; print (s ~ /a{2\,3}/), match(s, /a{2\,3}/), RLENGTH, ("a{2,3}" ~ /a{2\,3}/) }'
--- stdout
1 1 3 0
=== a numeric text of many digits converts without overflow
--- args
'{ printf "%d %d %d %d\n", $1 + 0, $2 + 0, $3 + 0, ($1 > 1) }'
--- stdin
9000000000000000000000 123456789012345 1234567890123456
--- stdout
9000000000000000000000 123456789012345 1234567890123456 1
