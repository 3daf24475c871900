#pragma once
// OpenDocument packages (.odt, .ods, .odp): content.xml and styles.xml with the style
// inheritance resolved.
#include "DocumentReader.h"
#include "ZipPackage.h"

namespace doc {

ReadResult ReadOdf(const ZipPackage& zip);

} // namespace doc
