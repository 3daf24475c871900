#pragma once
// The address of the bundled practice site: the default listening port of
// tools/practice-site, and the site that the build folder's Config.ini names
// (resources/bin/Config.ini). The installed client names no site of its own.
#define PRAVIK_DEFAULT_SITE_PORT 8716
