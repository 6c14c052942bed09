=== if, while, do and for loops with break and continue
--- args
'BEGIN { for (i = 0; i < 10; i++) { if (i == 2) continue; if (i == 5) break; s = s i } ; j = 0; while (j < 3) j++; k = 10; do k++; while (k < 5); print s, j, k; for (;;) { if (++n > 3) break }; print n }'
--- stdout
0134 3 11
4

=== nested loops break only the inner one
--- args
'BEGIN { for (i = 1; i <= 3; i++) { for (j = 1; j <= 3; j++) { if (j == 2) break; out = out i j " " } } print out }'
--- stdout
11 21 31 

=== switch with constant, regular expression and default cases
--- args
'BEGIN { for (i = 1; i <= 6; i++) { v = i == 5 ? "apple" : i; switch (v) { case 1: r = r "one "; break; case "2": r = r "two "; case 3: r = r "three "; break; case /^ap/: r = r "fruit "; break; default: r = r "other " } } print r }'
--- stdout
one two three three other fruit other 

=== switch inside a loop: continue goes to the loop
--- args
'BEGIN { for (i = 0; i < 4; i++) { switch (i) { case 1: continue; default: s = s i } } print s }'
--- stdout
023

=== for-in visits every element once
--- args
'BEGIN { a["x"] = 1; a["y"] = 2; a["z"] = 3; for (k in a) { n++; sum += a[k]; delete a[k] } for (k in a) m++; print n, sum, m + 0 }'
--- stdout
3 6 0

=== for-in in the named sorted orders
--- args
'BEGIN { a[10] = "b"; a[9] = "c"; a[1] = "a"; a["x"] = 20;
  o[1] = "@ind_num_asc"; o[2] = "@ind_num_desc"; o[3] = "@ind_str_asc"; o[4] = "@ind_str_desc"
  o[5] = "@val_str_asc"; o[6] = "@val_num_desc"; o[7] = "@val_type_asc"
  for (i = 1; i <= 7; i++) { PROCINFO["sorted_in"] = o[i]; s = ""; for (k in a) s = s k ","; print o[i], s } }'
--- stdout
@ind_num_asc x,1,9,10,
@ind_num_desc 10,9,1,x,
@ind_str_asc 1,10,9,x,
@ind_str_desc x,9,10,1,
@val_str_asc x,1,10,9,
@val_num_desc x,9,10,1,
@val_type_asc x,1,10,9,

=== for-in ordered by a user comparison function
--- args
'function byval(i1, v1, i2, v2) { return v1 - v2 } BEGIN { a[1] = 30; a[2] = 10; a[3] = 20; PROCINFO["sorted_in"] = "byval"; for (k in a) s = s k ":" a[k] " "; print s }'
--- stdout
2:10 3:20 1:30 

=== an unknown comparison function is fatal
--- args
'BEGIN { a[1]; PROCINFO["sorted_in"] = "nosuch"; for (k in a) print k }'
--- stderr
tesk: cmd. line:1: fatal: sort comparison function `nosuch' is not defined
--- status
2

=== for-in over an empty array runs nothing
--- args
'BEGIN { PROCINFO["sorted_in"] = "nosuch"; for (k in a) print "never"; print "done" }'
--- stdout
done

=== delete of an element, a whole array and inside a loop
--- args
'function count(t,   k, n) { for (k in t) n++; return n + 0 } BEGIN { a[1]; a[2]; a[3]; delete a[2]; print (1 in a), (2 in a), count(a); delete a; print count(a); b[1]; b[2]; for (k in b) delete b[k]; print count(b), (k in b) }'
--- stdout
1 0 2
0
0 0

=== arrays of arrays
--- args
'function count(t,   k, n) { for (k in t) n++; return n + 0 } BEGIN { a[1][2] = 3; a[1]["x"] = 4; a["y"][1][1] = 5; print a[1][2] + a[1]["x"], a["y"][1][1], count(a[1]), ((1, 2) in a), (2 in a[1]); delete a[1][2]; print count(a[1]), count(a) }'
--- stdout
7 5 2 0 1
1 2

=== a scalar element used as an array is fatal
--- args
'BEGIN { a[1] = 1; a[1][2] = 3 }'
--- stderr
tesk: cmd. line:1: fatal: attempt to use scalar `a["1"]' as an array
--- status
2

=== range patterns
--- args
'/b/,/d/ { s = s $0 } /x/,/x/ { s = s "[" $0 "]" } END { print s }'
--- stdin
a
b
c
d
e
x
b
--- stdout
bcd[x]b

=== exit sets the status and runs END
--- args
'BEGIN { print "begin"; exit 3; print "not reached" } END { print "end" }'
--- stdout
begin
end
--- status
3

=== exit inside END ends the END rules
--- args
'BEGIN { exit 1 } END { print "end"; exit 4; print "not reached" }'
--- stdout
end
--- status
4

=== exit without a value keeps an earlier status
--- args
'BEGIN { exit 3 } END { exit }'
--- status
3

=== exit with a value after an earlier exit replaces it
--- args
'BEGIN { exit 3 } END { exit 0 }'
--- status
0

=== exit inside a function leaves it and runs END
--- args
'function f() { exit 5 } BEGIN { f(); print "no" } END { print "end" }'
--- stdout
end
--- status
5

=== exit while arguments of a call are gathered
--- args
'function g() { exit 6 } function f(a, b) { print "no" } BEGIN { arr[1]; f(arr, g()) }'
--- status
6

=== next in BEGIN is a parse error, and fatal when a function runs it there
--- args
'BEGIN { next }'
--- stderr
tesk: cmd. line:1: error: `next' used in BEGIN action
--- status
1

=== next run by a function called from BEGIN is fatal
--- args
'function f() { next } BEGIN { f() }'
--- stderr
tesk: cmd. line:1: fatal: `next' cannot be called from a `BEGIN' rule
--- status
2

=== next inside a function skips the rest of the rules
--- args
'function skip() { next } NR == 2 { skip() } { print }'
--- stdin
1
2
3
--- stdout
1
3

=== print with OFS and ORS
--- args
'BEGIN { OFS = "-"; ORS = "|"; print "a", "b"; print; ORS = ""; print 1, 2.5 }'
--- stdout -n
a-b||1-2.5

=== print of numbers through OFMT
--- args
'BEGIN { OFMT = "%.2g"; x = 1 / 3; print x; CONVFMT = "%.2g"; print x, x "" }'
--- stdout
0.33
0.33 0.33
