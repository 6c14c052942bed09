# Elements of arrays large enough (256 elements and more) that plain
# numbers stored in them are kept unboxed, and the indices that for-in
# makes from the keys the buckets hold: values, flags and order come
# back as they were stored.
=== counts kept in a large string-keyed array
--- args
'BEGIN { for (i = 0; i < 1000; i++) c["w" (i % 300)]++; n = 0; for (w in c) { n++; s += c[w] } print n, s, c["w7"], c["w299"], length(c) }'
--- stdout
300 1000 4 3 300

=== numbers stored, updated in place and read in an integer-keyed array
--- args
'function inc(arr, k) { arr[k]++ } BEGIN { for (i = 0; i < 400; i++) a[i] = i; for (i = 0; i < 400; i++) inc(a, i); for (i = 0; i < 400; i++) { a[i] += 0.5; s += a[i] } print s, a[0], a[399], length(a) }'
--- stdout
80400 1.5 400.5 400

=== a value shared with a variable stays the variable's own
--- args
'BEGIN { for (i = 0; i < 300; i++) a[i] = 0; for (i = 0; i < 300; i++) { v = i * 2; a[i] = v } v = 7; w = a[295]; a[295] = 9; print v, w, a[295], a[296] }'
--- stdout
7 590 9 592

=== numbers whose text was made under another CONVFMT
--- args
'BEGIN { for (i = 0; i < 300; i++) a[i] = b[i] = 0; v = 1 / 3; t = v ""; for (i = 0; i < 300; i++) a[i] = v; CONVFMT = "%.2f"; print a[299] "", a[299]; for (i = 0; i < 300; i++) { w = i * 1e10; u = w ""; b[i] = w } print b[299], b[299] "" }'
--- stdout
0.33 0.333333
2990000000000 2990000000000

=== input text that is a number keeps its text
--- args
'{ for (i = 0; i < 300; i++) a[i] = b[i] = c[i] = 0; for (i = 0; i < 300; i++) { a[i] = $1; x = $1; y = x + 0; b[i] = x; u = $2; y = u + 0; c[i] = u } } END { print a[299], b[299], c[299], a[299] + 1, b[299] + 1, c[299] == 3 }'
--- stdin
3.0 0x3
--- stdout
3.0 3.0 0x3 4 4 0

=== deleting during a for-in over a large string-keyed array
--- args
'BEGIN { for (i = 0; i < 600; i++) a["k" i] = i; n = 0; for (k in a) { n++; delete a["k" (599 - substr(k, 2))] } print n, length(a) }'
--- stdout
600 0

=== for-in over integers, their overflow and its strings
--- args
'BEGIN { b[1]; b[2]; b[-1]; b["x"]; for (k in b) printf "%s ", k; print ""; for (i = -300; i < 300; i++) a[i] = i; a["x"] = 1000; for (k in a) s += a[k]; print length(a), s }'
--- stdout
x -1 1 2 
601 700

=== indices of string keys come back as strings, numbers or input
--- args
'{ for (i = 0; i < 300; i++) { a["f" i]; b["f" i] } for (i = 1; i <= NF; i++) a[$i] } END { b["x"]; b[10]; b["5"]; for (k in b) if (k < 9) n++; for (k in a) if (k < 9) m++; print n, m }'
--- stdin
x 10 5
--- stdout
1 1

=== keys with NUL bytes, long keys and integer-looking strings
--- args
'BEGIN { for (i = 0; i < 300; i++) a["k\0" i] = i; a["k"] = -1; print length(a), a["k\0" 5], a["k"]; for (k in a) if (length(k) > 1) n++; print n; for (i = 0; i < 300; i++) b[sprintf("%040d", i)] = i; print length(b), b[sprintf("%040d", 7)], (sprintf("%039d", 7) in b); c["01"] = 1; c[1] = 2; c["1"] = 3; print length(c), c["01"], c[1] }'
--- stdout
301 5 -1
300
300 7 0
2 1 3

=== SUBSEP keys of a large array
--- args
'BEGIN { SUBSEP = ":"; for (i = 0; i < 400; i++) aa[i, i + 1] = i; for (k in aa) { split(k, p, ":"); if (p[2] != p[1] + 1) bad++ } print length(aa), aa["3:4"], aa[3, 4], bad + 0 }'
--- stdout
400 3 3 0

=== sorted orders over unboxed values
--- args
'BEGIN { for (i = 0; i < 300; i++) a[i] = (i * 7) % 300; PROCINFO["sorted_in"] = "@val_num_asc"; for (k in a) if (n++ < 3) printf "%s=%s ", k, a[k]; print ""; m = asort(a, b); print m, b[1], b[300], a[0], a[1] }'
--- stdout
0=0 43=1 86=2 
300 0 299 0 7

=== getline, sub and the in operator on elements of a large array
--- file f
x
y
--- args
'BEGIN { for (i = 0; i < 400; i++) a[i] = 0; for (i = 0; i < 400; i++) a[i] = i * 11; i = 300; while ((getline a[i] < "f") > 0) i++; print i, a[300], a[301], a[302]; sub(/1/, "x", a[310]); print a[310], a[312] + 1, (5 in a), (500 in a), length(a) }'
--- stdout
302 x y 3322
34x0 3433 1 0 400

=== an emptied large array chooses its variant afresh
--- args
'BEGIN { for (i = 0; i < 300; i++) a[i] = i; for (i = 0; i < 300; i++) delete a[i]; a["x"] = 1; for (k in a) print k, a[k], length(a) }'
--- stdout
x 1 1

=== a getline into an element while BEGINFILE stores into the same element
--- file f1
x1
--- file f2
y1
y2
--- args
'BEGIN { for (i = 0; i < 300; i++) a[i] = i } BEGINFILE { a[0] = 1000; c[FILENAME]++ } FNR == 1 && FILENAME == "f1" { while ((getline a[0]) > 0) { n++; last = a[0] } } END { print n, last, a[0], c["f1"], c["f2"], length(a) }' f1 f2
--- stdout
2 y2 y2 1 1 300

=== input numbers of twenty digits as keys and in comparisons
--- args
'{ a[$1] = $1; b[$2]; if ($1 > 5) n++ } END { for (k in a) print k, (k > 5), a[k] + 0; print n, length(b) }'
--- stdin
12345678901234567890 x
--- stdout
12345678901234567890 1 12345678901234567168
1 1
