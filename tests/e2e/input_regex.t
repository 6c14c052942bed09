# Input under regular expressions: regex FS, regex RS with RT (also at
# read boundaries), IGNORECASE, FPAT, and split and patsplit.
=== a regex FS
--- args
-F'[,;]+' '{ print NF, $2, $3 }'
--- stdin
a,;b;c
--- stdout
3 b c
=== an FS that only matches empty makes one field
--- args
-F'x*' '{ print NF, $1 }'
--- stdin
abc
--- stdout
1 abc
=== a regex FS at the end makes a final empty field
--- args
-F'-+' '{ print NF ":" $3 ":" }'
--- stdin
a--b---
--- stdout
3::
=== a one-character FS never folds case, a longer one does
--- args
'BEGIN { IGNORECASE = 1; FS = "a" } { print NF } END { FS = "aa"; $0 = "xAAy"; print NF }'
--- stdin
bAacA
--- stdout
2
2
=== paragraph mode with the default FS skips leading newlines
--- args
'BEGIN { RS = "" } { print NF, $1, $3 }'
--- stdin


x y
z
--- stdout
3 x z
=== a regex RS sets RT
--- args
'BEGIN { RS = "[0-9]+" } { print $0 "|" RT }'
--- stdin -n
a12b3c
--- stdout
a|12
b|3
c|
=== a regex RS run across a read boundary is taken whole
--- env
AWKBUFSIZE=2
--- args
'BEGIN { RS = "\n+" } { print $0, (RT == "\n\n\n") }'
--- stdin
a


b
--- stdout
a 1
b 0
=== RS x|xy finds xy when the y is not read yet
--- env
AWKBUFSIZE=1
--- args
'BEGIN { RS = "x|xy" } { print $0 "|" RT }'
--- stdin -n
1xy2x3
--- stdout
1|xy
2|x
3|
=== IGNORECASE applies to a regex RS
--- args
'BEGIN { RS = "ab+"; IGNORECASE = 1 } { print $0 }'
--- stdin -n
1ABB2ab3
--- stdout
1
2
3
=== FPAT fields are the matches
--- args
'BEGIN { FPAT = "[^,]*" } { print NF; for (i = 1; i <= NF; i++) print "[" $i "]" }'
--- stdin
a,,b
--- stdout
3
[a]
[]
[b]
=== FPAT with no match gives no fields
--- args
'BEGIN { FPAT = "[0-9]+" } { print NF }'
--- stdin
ab
--- stdout
0
=== FPAT quoted fields
--- args
'BEGIN { FPAT = "([^,]+)|(\"[^\"]+\")" } { print $2 }'
--- stdin
x,"a,b",y
--- stdout
"a,b"
=== PROCINFO FS follows the splitter in use
--- args
'BEGIN { print PROCINFO["FS"]; FPAT = "x"; print PROCINFO["FS"]; FS = ","; print PROCINFO["FS"] }'
--- stdout
FS
FPAT
FS
=== split with the default separator and with a one-blank constant
--- args
'BEGIN { print split(" a b ", a); print split(" a b ", b, / /), "[" b[1] "]" b[2] "[" b[4] "]" }'
--- stdout
2
4 []a[]
=== split with a separators array
--- args
'BEGIN { n = split("  a  b  ", a, " ", s); print n, "[" s[0] "][" s[1] "][" s[2] "]"; split("a:b", c, ":", t); print t[1] }'
--- stdout
2 [  ][  ][  ]
:
=== split on the empty string gives characters
--- args
'BEGIN { print split("abc", a, ""), a[3] }'
--- stdout
3 c
=== split of the empty string clears the target
--- args
'BEGIN { a[1] = 1; r = split("", a); for (k in a) n++; print r, n + 0 }'
--- stdout
0 0
=== split without a separator follows FS
--- args
'BEGIN { FS = ","; print split("a,b c", a), a[2] }'
--- stdout
2 b c
=== split with a regex separator
--- args
'BEGIN { print split("a1b22c", a, /[0-9]+/), a[3] }'
--- stdout
3 c
=== patsplit with separators
--- args
'BEGIN { n = patsplit("a1b22c", p, /[0-9]+/, s); print n, p[1], p[2], s[0], s[1], s[2] }'
--- stdout
2 1 22 a b c
=== four-argument split under --posix is fatal
--- args
--posix 'BEGIN { split("a", a, ":", s) }'
--- stderr
tesk: cmd. line:1: fatal: split: fourth argument is a tesk extension
--- status
2
=== split into the same array twice is fatal
--- args
'BEGIN { split("a", a, ":", a) }'
--- stderr
tesk: cmd. line:1: fatal: split: cannot use the same array for second and fourth args
--- status
2
=== patsplit with an empty pattern is fatal
--- args
'BEGIN { patsplit("a", a, "") }'
--- stderr
tesk: cmd. line:1: fatal: patsplit: third argument must be non-null
--- status
2
