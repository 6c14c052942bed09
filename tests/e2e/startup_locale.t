=== word bytes in C: ASCII letters, digits and underscore, no high byte
--- args
'BEGIN { s = "ab_1 x\351y 9q"; gsub(/\y/, "|", s); gsub(/\351/, "?", s); print s; t = "x\351y_z"; gsub(/\w+/, "W", t); gsub(/\351/, "?", t); print t }'
--- stdout
|ab_1| |x|?|y| |9q|
W?W

=== word characters in UTF-8: ASCII ones and multibyte letters
--- env
LC_ALL=C.UTF-8
--- args
'{ s = $0; gsub(/\w+/, "W", s); print s; t = $0; gsub(/\</, "<", t); print t } /\<x_9\>/ { print "found" }'
--- stdin
café ét x_9
--- stdout
W W W
<café <ét <x_9
found

=== high bytes alone in UTF-8: starts of long forms, 0xFE, 0xFF, cut-off and overlong starts are no character
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { print ("\365\200" ~ /^.$/), ("\375\200\200\200\200\200" ~ /./), ("\376" ~ /./), ("\377" ~ /^.$/), ("\303" ~ /./), ("\301\201" ~ /./), ("\302\200" ~ /^.$/), match("\375\200a\376b", /[ab]+/), RLENGTH; s = "a\365\200b\376c"; print gsub(/./, "", s), length(s) }'
--- stdout
0 0 0 0 0 0 1 3 1
3 3

=== a standard output lost at the exit is still reported in UTF-8
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { r = system("@BIN@/tesk \"BEGIN { print 1 }\" > /dev/full"); print r }'
--- stdout
1
--- stderr
tesk: warning: error writing standard output (No space left on device)
