# The time built-ins strftime, systime and mktime (fixed time stamps
# under fixed TZ values), the 32-bit time-stamp rule, and the
# message-catalog built-ins dcgettext, dcngettext and bindtextdomain in
# the C locale, where no text is translated.
=== strftime formats a time stamp in local time or, asked, in UTC
--- env
TZ=JST-9
--- args
'BEGIN {
	print strftime("%Y-%m-%d %H:%M:%S", 1000000000)
	print strftime("%H", 0), strftime("%H", 0, 1), strftime("%H", 0, 0)
	print strftime("%H", 0, "yes"), strftime("%H", 0, ""), strftime("%H", 0, "0")
}'
--- stdout
2001-09-09 10:46:40
09 00 09
00 09 00
=== strftime's default format is PROCINFO["strftime"]
--- env
TZ=UTC
--- args
'BEGIN { print PROCINFO["strftime"]; print strftime(PROCINFO["strftime"], 0); PROCINFO["strftime"] = "[%%]"; print strftime() }'
--- stdout
%a %b %e %H:%M:%S %Z %Y
Thu Jan  1 00:00:00 UTC 1970
[%]
=== strftime() without PROCINFO formats the current time with the default format
--- env
TZ=UTC
--- args
'BEGIN { print strftime() }'
--- stdout re -n
[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} UTC 2[0-9]{3}\n
=== strftime with a format only formats the current time
--- args
'BEGIN { print strftime("%Y") }'
--- stdout re -n
2[0-9]{3}\n
=== time stamps are 32-bit: truncated, and negative after truncation is fatal
--- args
'BEGIN {
	print strftime("%Y-%m-%d %H:%M:%S", 2147483647, 1)
	print strftime("%S", 1.9, 1), strftime("%S", -0.5, 1), strftime("%S", "7", 1)
	print strftime("%Y-%m-%d", 4294967296 + 86400, 1)
}'
--- stdout
2038-01-19 03:14:07
01 00 07
1970-01-02
=== a negative time stamp is fatal
--- args
'BEGIN { print strftime("%Y", -1) }'
--- stderr
tesk: cmd. line:1: fatal: strftime: second argument less than 0 or too big for time_t
--- status
2
=== a time stamp of 2^31 is fatal
--- args
'BEGIN { print strftime("%Y", 2147483648) }'
--- stderr
tesk: cmd. line:1: fatal: strftime: second argument less than 0 or too big for time_t
--- status
2
=== strftime of the empty format answers the empty text
--- args
'BEGIN { print "[" strftime("") "]", "[" strftime("", 0) "]" }'
--- stdout
[] []
=== lint flags strftime's argument types and its empty format
--- args
--lint 'BEGIN { print strftime(5, 0); print strftime("%Y", "0", 1); print strftime("") }'
--- stdout
5
1970

--- stderr
tesk: cmd. line:1: warning: `strftime' is a tesk extension
tesk: cmd. line:1: warning: strftime: received non-string first argument
tesk: cmd. line:1: warning: strftime: received non-numeric second argument
tesk: cmd. line:1: warning: strftime: received empty format string
=== lint flags a numeric PROCINFO["strftime"]
--- args
--lint 'BEGIN { PROCINFO["strftime"] = 12; print strftime() }'
--- stdout
12
--- stderr
tesk: cmd. line:1: warning: `strftime' is a tesk extension
tesk: cmd. line:1: warning: strftime: format value in PROCINFO["strftime"] has numeric type
=== strftime output longer than the first buffer comes out whole
--- args
'BEGIN {
	f = "%Y"; want = "1970"
	for (i = 0; i < 10; i++) { f = f f; want = want want }
	print (strftime(f, 0, 1) == want)
}'
--- stdout
1
=== systime answers the current time in seconds
--- args
'BEGIN { t = systime(); "date +%s" | getline now; d = t - now; print t, (d >= -5 && d <= 5), (t % 1 == 0) }'
--- stdout re -n
[1-9][0-9]{9} 1 1\n
=== mktime answers the local time stamp of a date text
--- env
TZ=UTC
--- args
'BEGIN {
	print mktime("2013 01 01 00 00 00")
	print mktime("  1970 1 2 0 0 0  ")
	print mktime("2012 13 01 00 00 00"), mktime("2013 01 01 00 00 -1")
}'
--- stdout
1356998400
86400
1356998400 1356998399
=== mktime follows TZ, with the daylight flag as a seventh number
--- env
TZ=EST5EDT,M3.2.0,M11.1.0
--- args
'BEGIN { print mktime("2013 07 01 12 00 00"), mktime("2013 07 01 12 00 00 0"), mktime("2013 01 01 12 00 00") }'
--- stdout
1372694400 1372698000 1357059600
=== mktime of an incomplete or invalid text answers -1
--- env
TZ=UTC
--- args
'BEGIN {
	print mktime("2013 01 01"), mktime(""), mktime("abc"), mktime("2013 01 01 00 00 x")
	print mktime("2147485548 01 01 00 00 00"), mktime("-2147481749 01 01 00 00 00")
	print mktime("2013 -2147483648 01 00 00 00")
}'
--- stdout
-1 -1 -1 -1
-1 -1
-1
=== mktime reads a field only up to its end
--- env
TZ=UTC
--- args
-F- '{ print mktime($1), mktime($0) }'
--- stdin
2013 01 01 00 00-00
--- stdout
-1 1356998400
=== lint flags out-of-range mktime values and a number argument
--- env
TZ=UTC
--- args
--lint 'BEGIN { print mktime("2013 13 01 00 00 00"); print mktime("2013 01 01 00 60 60"); print mktime(2013) }'
--- stdout
1388534400
1357002060
-1
--- stderr
tesk: cmd. line:1: warning: `mktime' is a tesk extension
tesk: cmd. line:1: warning: mktime: at least one of the values is out of the default range
tesk: cmd. line:1: warning: mktime: received non-string argument
=== dcgettext answers the text itself without a catalog
--- args
'BEGIN {
	print dcgettext("hello"), dcgettext("hello", "nodomain")
	split("LC_ALL LC_COLLATE LC_CTYPE LC_MESSAGES LC_MONETARY LC_NUMERIC LC_TIME", cats, " ")
	for (i = 1; i <= 7; i++) out = out dcgettext("x", "d", cats[i])
	print out
}'
--- stdout
hello hello
xxxxxxx
=== dcgettext with an unknown category is fatal
--- args
'BEGIN { print dcgettext("x", "d", "lc_all") }'
--- stderr
tesk: cmd. line:1: fatal: dcgettext: `lc_all' is not a valid locale category
--- status
2
=== dcngettext picks the singular for one and the plural otherwise
--- args
'BEGIN {
	print dcngettext("one", "many", 1), dcngettext("one", "many", 0), dcngettext("one", "many", 2)
	print dcngettext("one", "many", 1.9), dcngettext("one", "many", -1), dcngettext("one", "many", "1")
	print dcngettext("one", "many", 4294967297, "d"), dcngettext("one", "many", 1, "d", "LC_TIME")
}'
--- stdout
one many many
one many one
one one
=== dcngettext with an unknown category is fatal
--- args
'BEGIN { print dcngettext("one", "many", 1, "d", "LC_NOPE") }'
--- stderr
tesk: cmd. line:1: fatal: dcgettext: `LC_NOPE' is not a valid locale category
--- status
2
=== bindtextdomain binds TEXTDOMAIN or a named domain; the empty text asks
--- args
'BEGIN {
	print bindtextdomain("/tmp/first"), bindtextdomain("")
	print bindtextdomain("/tmp/other", "dom"), bindtextdomain("", "dom"), bindtextdomain("")
	TEXTDOMAIN = "dom"; print bindtextdomain("")
}'
--- stdout
/tmp/first /tmp/first
/tmp/other /tmp/other /tmp/first
/tmp/other
