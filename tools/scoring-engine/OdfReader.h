#pragma once
// OpenDocument packages (.odt, .ods, .odp): content.xml and styles.xml with the style
// inheritance resolved.
#include "DocumentReader.h"
#include "ZipPackage.h"

namespace doc {

ReadResult ReadOdf(const ZipPackage& zip);
// A flat OpenDocument file (.fodt, .fods, .fodp): styles and content in one XML document.
ReadResult ReadFlatOdf(const QByteArray& xml);

} // namespace doc
