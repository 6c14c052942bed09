/*
 * nodlload.cpp: a shared library that is not an extension: it has no
 * dl_load.
 */
extern "C" int not_an_extension()
{
	return 0;
}
