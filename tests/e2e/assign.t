=== -v without an equal sign is a usage error
--- args
-v foo 'BEGIN { }'
--- stderr re
tesk: `foo' argument to `-v' not in `var=value' form\n\nUsage: tesk .*
--- status
1

=== -v name starting with a digit
--- args
-v 1x=1 'BEGIN { }'
--- stderr
tesk: fatal: `1x' is not a legal variable name
--- status
2

=== -v name with a minus sign
--- args
-v a-b=1 'BEGIN { }'
--- stderr
tesk: fatal: `a-b' is not a legal variable name
--- status
2

=== -v empty name
--- args
-v =1 'BEGIN { }'
--- stderr
tesk: fatal: `' is not a legal variable name
--- status
2

=== -v built-in function name
--- args
-v length=1 'BEGIN { }'
--- stderr
tesk: fatal: cannot use tesk builtin `length' as variable name
--- status
2

=== -v keyword
--- args
-v BEGIN=1 'BEGIN { }'
--- stderr
tesk: fatal: cannot use tesk builtin `BEGIN' as variable name
--- status
2

=== -v errors come in command-line order, the first one ends the run
--- args
-v ok=1 -v 2bad=1 -v length=1 'BEGIN { }'
--- stderr
tesk: fatal: `2bad' is not a legal variable name
--- status
2

=== -v error before the missing program text is noticed
--- args
-v 9=9
--- stderr
tesk: fatal: `9' is not a legal variable name
--- status
2
