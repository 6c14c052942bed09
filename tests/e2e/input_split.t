# split and patsplit: clearing a target whose sub-array a caller's
# parameter holds, and the misuse messages.
=== split into an array whose sub-array is another parameter
--- args
'function f(a, b) { n = split("x y", a); b[1] = 1; print n, a[1], a[2], b[1] } BEGIN { t[0][1] = 1; f(t, t[0]); for (k in t) print k, t[k] }'
--- stdout
2 x y 1
1 x
2 y

=== split clears a separators array whose sub-array is a parameter
--- args
'function f(s, b) { n = split("a:b", x, ":", s); b["k"] = 2; print n, s[1], b["k"] } BEGIN { u[0]["z"] = 1; f(u, u[0]); for (k in u) print k, u[k] }'
--- stdout
2 : 2
1 :

=== patsplit into an array whose sub-array is another parameter
--- args
'function f(a, b) { n = patsplit("a1b22", a, /[0-9]+/); b[1] = 3; print n, a[1], a[2], b[1] } BEGIN { t["s"][1] = 1; f(t, t["s"]); print length(t) }'
--- stdout
2 1 22 3
2

=== a sub-array parameter two calls up is detached too
--- args
'function g(a) { split("p q r", a) } function f(a, b) { g(a); b[1] = 1; print length(a), length(b) } BEGIN { t[0][1] = 1; f(t, t[0]) }'
--- stdout
3 1

=== split without a sub-array parameter leaves other parameters alone
--- args
'function f(a, b) { split("x", a); print length(b), b[1] } BEGIN { t[1] = 1; o[1] = "kept"; f(t, o) }'
--- stdout
1 kept

=== split of a scalar target is fatal
--- args
'BEGIN { x = 1; split("a b", x) }'
--- stderr
tesk: cmd. line:1: fatal: split: second argument is not an array
--- status
2

=== split into the same array twice is fatal
--- args
'BEGIN { split("a b", a, " ", a) }'
--- stderr
tesk: cmd. line:1: fatal: split: cannot use the same array for second and fourth args
--- status
2

=== patsplit with an empty pattern is fatal
--- args
'BEGIN { patsplit("a b", a, "") }'
--- stderr
tesk: cmd. line:1: fatal: patsplit: third argument must be non-null
--- status
2
