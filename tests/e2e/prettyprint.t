# Programs and the source text --pretty-print writes back for them: the
# profile heading (its time varies), rule headings, indentation, and the
# parentheses that precedence requires.

=== a BEGIN rule prints under its heading after the program's output
--- args
-o- 'BEGIN { print "x" }'
--- stdout re
x
	# tesk profile, created [^\n]*

	# BEGIN block\(s\)

	BEGIN {
		print "x"
	}


=== two main rules share one heading; a pattern without action prints the record
--- args
-o- '/a/ { n++ } NR > 1 { m++ } $1 == "x"'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	/a/ {
		n\+\+
	}

	NR > 1 {
		m\+\+
	}

	\$1 == "x" {
		print \$0
	}


=== every rule kind in run order, and an empty action
--- args
-o- 'END { e++ } BEGINFILE { b++ } BEGIN {} ENDFILE { f++ } { r++ }'
--- stdout re
	# tesk profile, created [^\n]*

	# BEGIN block\(s\)

	BEGIN {
	}

	# BEGINFILE block\(s\)

	BEGINFILE {
		b\+\+
	}

	# Rule\(s\)

	{
		r\+\+
	}

	# ENDFILE block\(s\)

	ENDFILE {
		f\+\+
	}

	# END block\(s\)

	END {
		e\+\+
	}


=== range pattern
--- args
-o- '/start/, /stop/ { print }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	/start/, /stop/ {
		print \$0
	}


=== binary operators keep the parentheses that grouping needs
--- args
-o- '{ a = 1 - (2 - 3); b = 1 - 2 - 3; c = 2 ^ 3 ^ 2; d = (2 ^ 3) ^ 2; e = (x + y) * z; f = x + y * z; g = x / (y * z) }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		a = 1 - \(2 - 3\)
		b = 1 - 2 - 3
		c = 2 \^ \(3 \^ 2\)
		d = \(2 \^ 3\) \^ 2
		e = \(x \+ y\) \* z
		f = x \+ y \* z
		g = x / \(y \* z\)
	}


=== unary operators, negative operands and fields
--- args
-o- '{ a = -2 ^ 2; b = (-2) ^ 2; c = - -x; d = !x; e = !(x ^ 2); f = $NF - 1; g = $(NF - 1); $(i++) = 3; h = x^-1; k = x++ + --y }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		a = -\(2 \^ 2\)
		b = \(-2\) \^ 2
		c = -\(-x\)
		d = ! x
		e = ! \(x \^ 2\)
		f = \$NF - 1
		g = \$\(NF - 1\)
		\$\(i\+\+\) = 3
		h = x \^ -1
		k = x\+\+ \+ --y
	}


=== assignments are never parenthesized; compound assignments
--- args
-o- '{ x = y = 1; x += 2; x -= 1; x *= 2; x /= 4; x %= 3; x ^= 2; $2 = "z"; a[i] = x }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		x = y = 1
		x \+= 2
		x -= 1
		x \*= 2
		x /= 4
		x %= 3
		x \^= 2
		\$2 = "z"
		a\[i\] = x
	}


=== comparisons, matches, in and the conditional operator
--- args
-o- '{ a = (x < y) < z; b = x == (y < z); c = $0 ~ /re/; d = s !~ ("x" y); e = (1, 2) in arr; f = 1 in arr; g = (c ? 1 : 2) + 3; h = p && q && r || s; if (!(k in arr)) n++ }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		a = \(x < y\) < z
		b = x == \(y < z\)
		c = \$0 ~ /re/
		d = s !~ \("x" y\)
		e = \(1, 2\) in arr
		f = 1 in arr
		g = \(\(c \? 1 : 2\)\) \+ 3
		h = p && \(q && r\) \|\| s
		if \(! \(k in arr\)\) {
			n\+\+
		}
	}


=== concatenation parenthesizes operands that would bind otherwise
--- args
-o- '{ s = x " " y; t = "a" (-1); u = (x < y) "z"; v = (1 + 2) 3; s = s "tail"; s = s (x < y) }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		s = x " " y
		t = "a" \(-1\)
		u = \(x < y\) "z"
		v = 1 \+ 2 3
		s = s "tail"
		s = s \(x < y\)
	}


=== string, number and regular-expression constants
--- args
-o- '{ print "a\tb\"c\\d", "\200", 1e6, 0.1, 1234567, -1, _"msg"; print /a\/b/, /"/ }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		print "a\\tb\\"c\\\\d", "\\200", 1e\+06, 0\.1, 1\.23457e\+06, -1, _"msg"
		print /a\\/b/, /"/
	}


=== if, else and else-if chains
--- args
-o- '{ if (a) b = 1; if (c) d = 2; else e = 3; if (f) g = 1; else if (h) i = 2; else j = 3 }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		if \(a\) {
			b = 1
		}
		if \(c\) {
			d = 2
		} else {
			e = 3
		}
		if \(f\) {
			g = 1
		} else {
			if \(h\) {
				i = 2
			} else {
				j = 3
			}
		}
	}


=== loops, break and continue
--- args
-o- '{ while (x < 3) x++; do { x--; if (x == 5) continue } while (x > 0); for (i = 0; i < NF && $i != "x"; i++) s = s $i; for (;;) break; for (k in arr) n++ }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		while \(x < 3\) {
			x\+\+
		}
		do {
			x--
			if \(x == 5\) {
				continue
			}
		} while \(x > 0\)
		for \(i = 0; i < NF && \$i != "x"; i\+\+\) {
			s = s \$i
		}
		for \(; ; \) {
			break
		}
		for \(k in arr\) {
			n\+\+
		}
	}


=== switch with number, string and regex cases and a default
--- args
-o- '{ switch ($1) { case 1: print "one"; break; case "two": n++; case /^t/: print "t"; default: print "other" } }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		switch \(\$1\) {
		case 1:
			print "one"
			break
		case "two":
			n\+\+
		case /\^t/:
			print "t"
		default:
			print "other"
		}
	}


=== delete forms, next, nextfile and exit
--- args
-o- '{ delete arr; delete arr[1]; delete arr[1, 2]; delete arr[1][2]; for (k in arr) delete arr[k]; next; nextfile; exit; exit 3 }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		delete arr
		delete arr\[1\]
		delete arr\[1, 2\]
		delete arr\[1\]\[2\]
		for \(k in arr\) {
			delete arr\[k\]
		}
		next
		nextfile
		exit 
		exit 3
	}


=== getline forms
--- args
-o- '{ getline; getline x; getline < "f"; getline x < ("f" n); "cmd" | getline; "cmd" | getline x; "co" |& getline x; while ((getline line) > 0) n++ }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		getline
		getline x
		getline < "f"
		getline x < \("f" n\)
		"cmd" \| getline
		"cmd" \| getline x
		"co" \|& getline x
		while \(\(getline line\) > 0\) {
			n\+\+
		}
	}


=== print and printf with redirections
--- args
-o- '{ print; print $0; print > "f"; print a, b; print a, b > "f"; print "x" >> "log"; print "x" | "sort"; print "x" |& "co"; print "x" > ("a" "b"); print (a > b); printf "%s\n", a; printf("%d\n", 1) > "/dev/stderr" }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		print \$0
		print \$0
		print \$0 > "f"
		print a, b
		print\(a, b\) > "f"
		print\("x"\) >> "log"
		print\("x"\) \| "sort"
		print\("x"\) \|& "co"
		print\("x"\) > \("a" "b"\)
		print\(a > b\)
		printf "%s\\n", a
		printf\("%d\\n", 1\) > "/dev/stderr"
	}


=== calls of built-ins, user functions and indirect calls
--- args
-o- 'function f(a, b) { return } { n = length; m = length(s); x = substr(s, 2); y = f(); z = f(1, 2); fn = "f"; w = @fn(x); sub(/a/, "b"); gsub(/a/, "b", t); u = gensub(/a/, "b", "g"); c = split(s, parts) }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		n = length\(\$0\)
		m = length\(s\)
		x = substr\(s, 2\)
		y = f\(\)
		z = f\(1, 2\)
		fn = "f"
		w = @fn\(x\)
		sub\(/a/, "b", \$0\)
		gsub\(/a/, "b", t\)
		u = gensub\(/a/, "b", "g", \$0\)
		c = split\(s, parts, FS\)
	}


	# Functions, listed alphabetically

	function f\(a, b\)
	{
		return 
	}

=== subscripts of arrays and arrays of arrays
--- args
-o- '{ a[1] = 2; x = a[i, j]; y = a[i][j]; a[i][j]++; print SYMTAB["x"] }'
--- stdout re
	# tesk profile, created [^\n]*

	# Rule\(s\)

	{
		a\[1\] = 2
		x = a\[i, j\]
		y = a\[i\]\[j\]
		a\[i\]\[j\]\+\+
		print SYMTAB\["x"\]
	}


=== functions print in name order after the program; the implicit return prints nothing
--- args
-o- 'function zeta(x) { return x * 2 } function alpha(a, b,    tmp) { tmp = a; a = b; b = tmp } BEGIN { alpha(1, 2) }'
--- stdout re
	# tesk profile, created [^\n]*

	# BEGIN block\(s\)

	BEGIN {
		alpha\(1, 2\)
	}


	# Functions, listed alphabetically

	function alpha\(a, b, tmp\)
	{
		tmp = a
		a = b
		b = tmp
	}

	function zeta\(x\)
	{
		return \(x \* 2\)
	}

