=== break on a loop body, an if-then, an else, a case body and a default body: set at the asked line, stops there
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN {
	for (i = 1; i <= 1; i++)
		s = s i
	for (j = 1; j <= 1; j++) {
		t = t j
		t = t "-"
		t = t "."
	}
	while (k < 1)
		k++
	if (k == 1)
		v = "then"
	else
		v = "else"
	if (k == 2)
		w = "then"
	else
		w = "else"
	switch (k) {
	case 1:
		c = "one"
		c = c "!"
	default:
		d = "default"
	}
	print s, t, v, w, c, d
}
--- file cmds.txt
break 3
break 5
break 6
break 7
break 10
break 12
break 18
break 21
break 24
run
c
c
c
c
c
c
c
c
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Breakpoint 2 set at file `prog.awk', line 5
Breakpoint 3 set at file `prog.awk', line 6
Breakpoint 4 set at file `prog.awk', line 7
Breakpoint 5 set at file `prog.awk', line 10
Breakpoint 6 set at file `prog.awk', line 12
Breakpoint 7 set at file `prog.awk', line 18
Breakpoint 8 set at file `prog.awk', line 21
Breakpoint 9 set at file `prog.awk', line 24
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':3
3       		s = s i
Breakpoint 2, main() at `prog.awk':5
5       		t = t j
Breakpoint 3, main() at `prog.awk':6
6       		t = t "-"
Breakpoint 4, main() at `prog.awk':7
7       		t = t "."
Breakpoint 5, main() at `prog.awk':10
10      		k++
Breakpoint 6, main() at `prog.awk':12
12      		v = "then"
Breakpoint 7, main() at `prog.awk':18
18      		w = "else"
Breakpoint 8, main() at `prog.awk':21
21      		c = "one"
Breakpoint 9, main() at `prog.awk':24
24      		d = "default"
1 1-. then else one! default
Program exited normally with exit value: 0

=== a breakpoint on a loop condition or in a do body stops at every pass
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN {
	while (n < 2)
		n++
	do
		m++
	while (m < 2)
	for (k in a)
		x = 1
	print n, m
}
--- file cmds.txt
break 2
break 5
run
print n
c
print n
c
print n
c
print m
c
print m
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 2
Breakpoint 2 set at file `prog.awk', line 5
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':2
2       	while (n < 2)
n = untyped variable
Breakpoint 1, main() at `prog.awk':2
2       	while (n < 2)
n = 1
Breakpoint 1, main() at `prog.awk':2
2       	while (n < 2)
n = 2
Breakpoint 2, main() at `prog.awk':5
5       		m++
m = untyped variable
Breakpoint 2, main() at `prog.awk':5
5       		m++
m = 1
2 2
Program exited normally with exit value: 0

=== a comment line takes the next line with code; the lines after a rule's last instruction cannot be set
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
{
	x = $1

	# a comment
	y = $1

}
{
	z = 1 }
function f(a)
{
	return a

}
--- file cmds.txt
break 1
break 3
break 6
break 7
break 8
break 11
break 13
--- stdout
Breakpoint 1 set at file `prog.awk', line 2
Breakpoint 2 set at file `prog.awk', line 5
Can't set breakpoint at `prog.awk':6
Can't set breakpoint at `prog.awk':7
Breakpoint 3 set at file `prog.awk', line 9
Breakpoint 4 set at file `prog.awk', line 12
Can't set breakpoint at `prog.awk':13

=== step stops at each line that runs, not at closing braces, blank lines, else, default or END
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
{
	n++
	if ($1 == "a")
		m = m "A"
	else
		m = m "-"

	switch ($1) {
	case "a":
		c++
		break
	default:
		d++
	}
}

END {
	print n, m, c, d
}
--- file in.txt
a
b
--- file cmds.txt
tbreak 2
run
step
step
step
step
step
step
step
step
step
step
step
step
step
step
--- stdout
Breakpoint 1 set at file `prog.awk', line 2
Starting program: 
Stopping in Rule ...
Breakpoint 1, main() at `prog.awk':2
2       	n++
3       	if ($1 == "a")
4       		m = m "A"
8       	switch ($1) {
9       	case "a":
10      		c++
11      		break
2       	n++
3       	if ($1 == "a")
6       		m = m "-"
8       	switch ($1) {
9       	case "a":
13      		d++
Stopping in END ...
18      	print n, m, c, d
2 A- 1 1
Program exited normally with exit value: 0

=== next over a rule and its records ends in the END rule's first line
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
{
	x = $1
	y = y x

}

END {
	print y
}
--- file in.txt
1
2
--- file cmds.txt
tbreak 3
run
next
next
next
next
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in Rule ...
Breakpoint 1, main() at `prog.awk':3
3       	y = y x
2       	x = $1
3       	y = y x
Stopping in END ...
8       	print y
12
Program exited normally with exit value: 0

=== until at the last line of a loop body stops at the first line after the loop
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
BEGIN {
	for (i = 1; i <= 3; i++) {
		s = s i
	}

	print s
}
--- file cmds.txt
tbreak 3
run
until
print i
c
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in BEGIN ...
Breakpoint 1, main() at `prog.awk':3
3       		s = s i
6       	print s
i = 4
123
Program exited normally with exit value: 0

=== until stopped at a next statement is ended by the jump
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
{
	if ($1 == "b")
		next
	n++
}
END {
	print n
}
--- file in.txt
a
b
c
--- file cmds.txt
break 3
run
until
--- stdout
Breakpoint 1 set at file `prog.awk', line 3
Starting program: 
Stopping in Rule ...
Breakpoint 1, main() at `prog.awk':3
3       		next
'until' not meaningful with non-local jump 'next'
2
Program exited normally with exit value: 0
