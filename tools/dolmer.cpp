// dolmer: writes every entry of the group database as one line,
// name:password:gid:member,member,... in database order.
#include <grp.h>
#include <cstdio>

static const char *text(const char *field) { return field != nullptr ? field : ""; }

int main()
{
	while (const group *entry = getgrent()) {
		std::printf("%s:%s:%ld:", text(entry->gr_name), text(entry->gr_passwd), (long) entry->gr_gid);
		for (char **member = entry->gr_mem; member != nullptr && *member != nullptr; ++member)
			std::printf(member == entry->gr_mem ? "%s" : ",%s", *member);
		std::putchar('\n');
	}
	endgrent();
	return 0;
}
