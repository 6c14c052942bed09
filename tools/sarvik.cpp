// sarvik: writes every entry of the password database as one line,
// name:password:uid:gid:gecos:home:shell in database order.
#include <pwd.h>
#include <cstdio>

static const char *text(const char *field) { return field != nullptr ? field : ""; }

int main()
{
	while (const passwd *entry = getpwent())
		std::printf("%s:%s:%ld:%ld:%s:%s:%s\n", text(entry->pw_name), text(entry->pw_passwd),
			    (long) entry->pw_uid, (long) entry->pw_gid, text(entry->pw_gecos),
			    text(entry->pw_dir), text(entry->pw_shell));
	endpwent();
	return 0;
}
