# The texts of OFS, ORS, SUBSEP, OFMT, CONVFMT and TEXTDOMAIN that the
# interpreter keeps stay those of the assignment when print later
# reformats the variable's own numeric value with another OFMT (a format
# without a conversion is copied as it is).
=== OFMT holding a number, printed, still formats the next number
--- args
'BEGIN { OFMT = 0.5; print OFMT; print 0.25; print 0.125 }'
--- stdout
0.5
0.5
0.5
=== CONVFMT holding a number, printed and converted, still converts
--- args
'BEGIN { CONVFMT = 0.5; print CONVFMT; x = CONVFMT ""; y = 0.25; print (y ""), x; print (0.125 "") }'
--- stdout
0.5
0.5 0.5
0.5
=== SUBSEP holding a number, printed, still joins subscripts
--- args
'BEGIN { SUBSEP = 0.5; OFMT = "%.2f"; print SUBSEP; a[1,2]; for (k in a) print k; print ((1,2) in a) }'
--- stdout
0.50
10.52
1
=== SUBSEP keeps the text of its assignment when CONVFMT changes
--- args
'BEGIN { SUBSEP = 0.5; CONVFMT = "%.2f"; a[SUBSEP,2]; for (k in a) print k }'
--- stdout
0.500.52
=== OFS and ORS holding numbers, printed, still separate
--- args
'BEGIN { OFS = 0.5; OFMT = "%.2f"; print OFS; print 1, 2; ORS = 0.25; print ORS; print 3, 4 }'
--- stdout -n
0.50
10.52
0.250.2530.540.25
=== TEXTDOMAIN holding a number, printed, still names the domain
--- args
'BEGIN { TEXTDOMAIN = 0.5; OFMT = "%.2f"; print TEXTDOMAIN; print _"x"; print dcgettext("y") }'
--- stdout
0.50
x
y
=== FS, RS and FPAT holding numbers take the text of their last assignment
--- args
'BEGIN { FS = 0.5; CONVFMT = "%.2f"; FS = FS; $0 = "a0.50b0.5c"; print FS "", NF, $1
  FPAT = 0.5; FPAT = FPAT; $0 = "x0.50y0.5"; print NF, $1
  RS = 0.5; RS = RS; print RS "" } { print NR ": " $0 }'
--- stdin -n
a0.50b0.5c0.50
--- stdout
0.50 2 a
1 0.50
0.50
1: a
2: b0.5c
