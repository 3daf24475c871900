#!/usr/bin/env python3
"""Writes the seed corpus (corpus/<target>/) and the regression inputs of the faults
found so far (repro/<target>/). Run from anywhere; the files are committed, so this is
needed only to change them."""
import base64, io, os, struct, zipfile, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(HERE, '..', 'samples')


def put(kind, target, name, data):
    d = os.path.join(HERE, kind, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def sample(*parts):
    with open(os.path.join(SAMPLES, *parts), 'rb') as f:
        return f.read()


def utf16(text):
    return b'\xff\xfe' + text.encode('utf-16-le')


# --- XML: paper and step files -------------------------------------------------
for q in ('typing', 'word', 'ftp', 'windows-explorer'):
    put('corpus', 'fuzz_xml', q + '-Paper.xml', sample(q, 'Paper.xml'))
    put('corpus', 'fuzz_xml', q + '-Step.xml', sample(q, 'Step.xml'))
put('corpus', 'fuzz_xml', 'gbk.xml',
    '<?xml version="1.0" encoding="gb2312"?><paper><paperinfo><moduleid>1</moduleid></paperinfo>'
    '<questions><quest/></questions></paper>'.encode('gb18030'))
put('corpus', 'fuzz_xml', 'mixed.xml', '<a>x<b>y<c>z</c>w</b>v<![CDATA[<q>]]>&amp;&#x41;</a>')
put('repro', 'fuzz_xml', 'nested-30000.xml', '<a>' * 30000 + '</a>' * 30000)
put('repro', 'fuzz_xml', 'deep-text-2000x500000.xml', '<a>' * 2000 + 'x' * 500000 + '</a>' * 2000)
put('repro', 'fuzz_xml', 'text-250x200000.xml', '<a>' * 250 + 'x' * 200000 + '</a>' * 250)
dtd = '<?xml version="1.0" encoding="utf-16"?><!DOCTYPE r [<!ENTITY e "7">]><r><questid>&e;</questid></r>'
put('repro', 'fuzz_xml', 'dtd-utf16.xml', utf16(dtd))

# --- rt.zt ---------------------------------------------------------------------
ok = ('<r><questid>7</questid><pfresult>0</pfresult><pftime>2024-01-01 10:00:00</pftime>'
      '<score>7.5</score><px>好</px></r>')
put('corpus', 'fuzz_rtzt', 'scored.xml', '<?xml version="1.0" encoding="utf-8"?>' + ok)
put('corpus', 'fuzz_rtzt', 'failed.xml', '<r><questid>7</questid><pfresult>3</pfresult><fail>坏</fail></r>')
put('corpus', 'fuzz_rtzt', 'scored-utf16.xml', utf16('<?xml version="1.0" encoding="utf-16"?>' + ok))
lol = ('<?xml version="1.0" encoding="utf-16"?><!DOCTYPE r [<!ENTITY a "aaaaaaaaaa">'
       '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>'
       '<r><questid>7</questid><pfresult>3</pfresult><fail>&c;</fail></r>')
put('repro', 'fuzz_rtzt', 'dtd-utf16-entities.zt', utf16(lol))
put('repro', 'fuzz_rtzt', 'dtd-utf16be.zt', b'\xfe\xff' + lol.encode('utf-16-be'))
put('repro', 'fuzz_rtzt', 'nested-30000.zt', '<a>' * 30000 + '</a>' * 30000)

# --- INI -----------------------------------------------------------------------
put('corpus', 'fuzz_ini', 'config.ini',
    '[Config]\r\nServer=http://h/\r\n; comment\r\nCount = 0x1F\r\nName="quoted"\r\n\r\n[其他]\r\n键=值\r\n'
    .encode('gb18030'))
put('corpus', 'fuzz_ini', 'repeated.ini', b'[a]\nk=1\nK=2\n[A]\nk=3\n\n[b]\n=empty\n')
put('repro', 'fuzz_ini', 'vertical-tab-key.ini', b'[s]\nk\x0b=1')
put('repro', 'fuzz_ini', 'ideographic-space-key.ini', b'[s]\r\n\xa1\xa1k=1\r\n')
put('repro', 'fuzz_ini', 'form-feed-section.ini', b'[\x0cs]\r\nk=1\r\n')
put('repro', 'fuzz_ini', 'not-gbk-key.ini', b'[s]\r\nk\xfc=1\r\n')

# --- delimited text ------------------------------------------------------------
put('corpus', 'fuzz_delimited', 'plain.txt', 'a,b,,c,')
put('corpus', 'fuzz_delimited', 'quoted.txt', ' "a ""b""", c d ,"#x"#y\n1\n\n"')
put('corpus', 'fuzz_delimited', 'sites.txt', 'http://a.example/#http://b.example/#')

# --- launch data ---------------------------------------------------------------
question = ('{"questid":%s,"knowledgep":"字处理","questiontype":"5","operationtype":6,'
            '"url2":"http://h/p.png","stepurl":"http://h/s.xml","maturl":"","paperurl":"http://h/Paper.xml"}')
data = ('{"callback":"http://h/cb","version":" 1.0 ","ownerid":440100,"k12stage":"3",'
        '"module":"101","question":%s}')
put('corpus', 'fuzz_launch', 'launch.json', '{"flag":"1","msg":"","data":%s}' % (data % (question % '1234')))
inner = (data % (question % '"77"')).replace('"', '\\"')
put('corpus', 'fuzz_launch', 'launch-as-text.json', '{"flag":1,"msg":"","data":"%s"}' % inner)
put('corpus', 'fuzz_launch', 'html.txt', '<html><body>500 Internal Server Error</body></html>')
put('repro', 'fuzz_launch', 'flag-1e19.json', '{"flag":1e19}')
put('repro', 'fuzz_launch', 'numbers-beyond-64-bits.json',
    '{"flag":-1e19,"msg":1e300,"data":{"question":{"questid":9223372036854775808}}}')

# --- registry hive -------------------------------------------------------------
put('corpus', 'fuzz_registry', 'hive.reg',
    'PRAVIK REGISTRY 1\n[Software\\Pravik]\n@="default"\n"Name"="值 \\"q\\"\\\\"\n"Count"=int:-42\n'
    '[Software\\Pravik\\Sub]\n"x"=""\n')
put('corpus', 'fuzz_registry', 'damaged.reg', 'PRAVIK REGISTRY 1\n@="x"\n[a]\n"n"=int:12z\n')
put('repro', 'fuzz_registry', 'value-under-root.reg', 'PRAVIK REGISTRY 1\n[]\n"x"="v"\n')

# --- Base64 and GBK ------------------------------------------------------------
put('corpus', 'fuzz_base64_gbk', 'base64.txt', base64.b64encode('春天来了'.encode('gb18030')))
put('corpus', 'fuzz_base64_gbk', 'gbk.txt', '春天来了，小草从地下探出头来。'.encode('gb18030'))
put('corpus', 'fuzz_base64_gbk', 'cut-lead-byte.bin', b'ab\xb4')

# --- RTF and the typing text ---------------------------------------------------
rtf = sample('typing', 'typing.rtf')
put('corpus', 'fuzz_rtf', 'typing.rtf', rtf)
put('corpus', 'fuzz_rtf', 'typing-description.txt', base64.b64encode(rtf))
put('corpus', 'fuzz_rtf', 'unicode.rtf', r'{\rtf1\uc2\u-26216??\u26149 x{\*\x y}{\pict\bin3 abc}\par\tab\'b4\'ba}')

# --- material archives ---------------------------------------------------------
def zip_of(entries):
    b = io.BytesIO()
    with zipfile.ZipFile(b, 'w') as z:
        for name, data, method in entries:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
    return b.getvalue()

put('corpus', 'fuzz_archive', 'material.zip',
    zip_of([('作业.doc', b'doc' * 50, zipfile.ZIP_DEFLATED), ('DownLoad/通知.txt', b'hi', zipfile.ZIP_STORED)]))
put('corpus', 'fuzz_archive', 'traversal.zip', zip_of([('../x.txt', b'x', zipfile.ZIP_STORED)]))
link = zipfile.ZipInfo('link')
link.external_attr = (0o120777 << 16)
link.create_system = 3
b = io.BytesIO()
with zipfile.ZipFile(b, 'w') as z:
    z.writestr(link, '/etc/passwd')
put('corpus', 'fuzz_archive', 'symlink.zip', b.getvalue())


def unknown_encryption(z):
    """Sets the encryption and strong-encryption flags (bits 0 and 6) of every entry
    in the central directory only: the method is one libzip does not know."""
    out = bytearray(z)
    i = out.find(b'PK\x01\x02')
    while i >= 0:
        flags = struct.unpack_from('<H', out, i + 8)[0]
        struct.pack_into('<H', out, i + 8, flags | 0x41)
        i = out.find(b'PK\x01\x02', i + 4)
    return bytes(out)

enc = unknown_encryption(zip_of([('a.txt', b'secret' * 10, zipfile.ZIP_DEFLATED)]))
put('repro', 'fuzz_archive', 'unknown-encryption.zip', enc)
put('repro', 'fuzz_archive', 'unknown-encryption-password.zip', enc + b'\x01')


# --- Office documents as entries in memory (fuzz_office_bytes) -----------------
# The parts of a package without the ZIP around them: "name\n<bytes>" per entry, the
# entries separated by a NUL byte; an entry named "flat" is a flat OpenDocument file.
# Small documents that reach every reader (the packages of fuzz_office are real ones).
def entries(*parts):
    return b'\0'.join(name.encode() + b'\n' + data.encode('utf-8') for name, data in parts)

ODF = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
       'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
       'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
       'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
       'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
       'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
       'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
       'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" '
       'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
       'xmlns:anim="urn:oasis:names:tc:opendocument:xmlns:animation:1.0" '
       'xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0" '
       'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"')
odf_styles = ('<office:document-styles %s><office:font-face-decls/><office:styles>'
              '<style:default-style style:family="paragraph"><style:text-properties fo:font-size="12pt" '
              'style:font-name="宋体"/></style:default-style>'
              '<style:style style:name="Heading" style:family="paragraph"><style:text-properties '
              'fo:font-size="22pt" fo:font-weight="bold"/></style:style></office:styles>'
              '</office:document-styles>' % ODF)
odt = ('<office:document-content %s><office:automatic-styles>'
       '<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Heading">'
       '<style:paragraph-properties fo:text-align="center" fo:text-indent="0.85cm" fo:line-height="150%%"/>'
       '<style:text-properties style:font-name-asian="黑体" fo:font-style="italic" '
       'style:text-underline-style="solid"/></style:style></office:automatic-styles>'
       '<office:body><office:text><text:h text:style-name="P1">春天</text:h>'
       '<text:p>春天来了<text:span text:style-name="P1">小草</text:span><text:s/>绿了<text:tab/></text:p>'
       '<table:table table:name="T"><table:table-row><table:table-cell><text:p>1</text:p></table:table-cell>'
       '<table:covered-table-cell/></table:table-row></table:table>'
       '<text:list><text:list-item><text:p>项</text:p></text:list-item></text:list>'
       '</office:text></office:body></office:document-content>' % ODF)
ods = ('<office:document-content %s><office:automatic-styles>'
       '<number:number-style style:name="N2"><number:number number:decimal-places="2" '
       'number:grouping="true"/></number:number-style>'
       '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N2"/>'
       '</office:automatic-styles><office:body><office:spreadsheet><table:table table:name="成绩">'
       '<table:table-column table:number-columns-repeated="3"/><table:table-row>'
       '<table:table-cell office:value-type="string"><text:p>姓名</text:p></table:table-cell>'
       '<table:table-cell table:style-name="ce1" office:value-type="float" office:value="95.5">'
       '<text:p>95.50</text:p></table:table-cell>'
       '<table:table-cell table:formula="of:=SUM([.B1:.B1])" office:value-type="float" office:value="95.5"/>'
       '</table:table-row><table:table-row table:number-rows-repeated="2"><table:table-cell '
       'table:number-columns-repeated="2"/></table:table-row></table:table>'
       '</office:spreadsheet></office:body></office:document-content>' % ODF)
odp = ('<office:document-content %s><office:automatic-styles>'
       '<style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties '
       'presentation:transition-style="fade-from-center" smil:type="fade"/></style:style>'
       '</office:automatic-styles><office:body><office:presentation>'
       '<draw:page draw:name="p1" draw:style-name="dp1"><draw:frame presentation:class="title">'
       '<draw:text-box><text:p>春游计划</text:p></draw:text-box></draw:frame>'
       '<draw:frame presentation:class="outline"><draw:text-box><text:p>时间</text:p></draw:text-box>'
       '</draw:frame><anim:par><anim:transitionFilter smil:type="fade"/></anim:par></draw:page>'
       '</office:presentation></office:body></office:document-content>' % ODF)
put('corpus', 'fuzz_office_bytes', 'text.odt.entries', entries(('content.xml', odt), ('styles.xml', odf_styles)))
put('corpus', 'fuzz_office_bytes', 'workbook.ods.entries', entries(('content.xml', ods)))
put('corpus', 'fuzz_office_bytes', 'slides.odp.entries', entries(('content.xml', odp)))
put('corpus', 'fuzz_office_bytes', 'flat.fodt.entries',
    entries(('flat', odt.replace('office:document-content', 'office:document')
             .replace('<office:automatic-styles>', odf_styles[odf_styles.index('<office:styles>'):
                                                             odf_styles.index('</office:document-styles>')]
                      + '<office:automatic-styles>'))))

R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
TYPES = '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'


def rels(*targets):
    return ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s'
            '</Relationships>' % ''.join('<Relationship Id="%s" Type="http://schemas.openxmlformats.org/'
                                         'officeDocument/2006/relationships/%s" Target="%s"/>' % t
                                         for t in targets))

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
docx = ('<w:document %s><w:body><w:p><w:pPr><w:pStyle w:val="Title"/><w:jc w:val="center"/>'
        '<w:spacing w:line="360" w:lineRule="auto"/><w:ind w:firstLineChars="200" w:firstLine="420"/></w:pPr>'
        '<w:r><w:rPr><w:rFonts w:ascii="Arial" w:eastAsia="黑体"/><w:sz w:val="44"/><w:b/></w:rPr>'
        '<w:t>春天</w:t></w:r></w:p><w:p><w:r><w:rPr><w:rStyle w:val="E"/><w:i/><w:u w:val="single"/>'
        '</w:rPr><w:t xml:space="preserve">春天 </w:t><w:tab/><w:br/></w:r><w:hyperlink><w:r><w:t>来了</w:t>'
        '</w:r></w:hyperlink></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>1</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
        '</w:body></w:document>' % W)
docx_styles = ('<w:styles %s><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:eastAsia="宋体"/><w:sz w:val="21"/>'
               '</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:line="240"/></w:pPr></w:pPrDefault>'
               '</w:docDefaults><w:style w:type="paragraph" w:styleId="Title"><w:basedOn w:val="N"/>'
               '<w:rPr><w:sz w:val="44"/></w:rPr></w:style><w:style w:type="paragraph" w:default="1" '
               'w:styleId="N"/><w:style w:type="character" w:styleId="E"><w:rPr><w:b w:val="0"/></w:rPr>'
               '</w:style></w:styles>' % W)
put('corpus', 'fuzz_office_bytes', 'text.docx.entries',
    entries(('[Content_Types].xml', TYPES), ('_rels/.rels', rels(('rId1', 'officeDocument', 'word/document.xml'))),
            ('word/document.xml', docx), ('word/styles.xml', docx_styles)))

X = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
xlsx = [('[Content_Types].xml', TYPES),
        ('_rels/.rels', rels(('rId1', 'officeDocument', 'xl/workbook.xml'))),
        ('xl/workbook.xml', '<workbook %s %s><sheets><sheet name="成绩" sheetId="1" r:id="rId1"/></sheets>'
                            '</workbook>' % (X, R)),
        ('xl/_rels/workbook.xml.rels', rels(('rId1', 'worksheet', 'worksheets/sheet1.xml'))),
        ('xl/sharedStrings.xml', '<sst %s><si><t>姓名</t></si><si><r><t>张</t></r><r><t>三</t></r></si></sst>' % X),
        ('xl/styles.xml', '<styleSheet %s><numFmts><numFmt numFmtId="164" formatCode="0.00"/></numFmts>'
                          '<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="10"/></cellXfs></styleSheet>'
                          % X),
        ('xl/worksheets/sheet1.xml', '<worksheet %s><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>'
                                     '<c r="B1" s="1"><v>95.5</v></c><c r="C1" s="2"><f>SUM(B1:B1)</f><v>95.5</v>'
                                     '</c><c r="D1" t="inlineStr"><is><t>x</t></is></c><c r="E1" t="b"><v>1</v>'
                                     '</c></row></sheetData></worksheet>' % X)]
put('corpus', 'fuzz_office_bytes', 'workbook.xlsx.entries', entries(*xlsx))

P = ('xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
     'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"')
pptx = [('[Content_Types].xml', TYPES),
        ('_rels/.rels', rels(('rId1', 'officeDocument', 'ppt/presentation.xml'))),
        ('ppt/presentation.xml', '<p:presentation %s %s><p:sldIdLst><p:sldId id="256" r:id="rId2"/></p:sldIdLst>'
                                 '</p:presentation>' % (P, R)),
        ('ppt/_rels/presentation.xml.rels', rels(('rId2', 'slide', 'slides/slide1.xml'))),
        ('ppt/slides/slide1.xml', '<p:sld %s><p:cSld><p:spTree><p:sp><p:nvSpPr><p:nvPr><p:ph type="title"/>'
                                  '</p:nvPr></p:nvSpPr><p:txBody><a:p><a:r><a:t>春游计划</a:t></a:r></a:p>'
                                  '</p:txBody></p:sp><p:sp><p:nvSpPr><p:nvPr><p:ph idx="1"/></p:nvPr></p:nvSpPr>'
                                  '<p:txBody><a:p><a:r><a:t>时间</a:t></a:r></a:p></p:txBody></p:sp></p:spTree>'
                                  '</p:cSld><p:transition><p:fade/></p:transition></p:sld>' % P),
        ('ppt/slides/_rels/slide1.xml.rels', rels(('rId1', 'slideLayout', '../slideLayouts/slideLayout1.xml'))),
        ('ppt/slideLayouts/slideLayout1.xml', '<p:sldLayout %s type="title"/>' % P)]
put('corpus', 'fuzz_office_bytes', 'slides.pptx.entries', entries(*pptx))

# --- A step's document name to the program's arguments: a flag byte (bit 0: the name
# in para2, bit 1: the rest is the para text itself), then the name's GBK bytes ---------
put('corpus', 'fuzz_docname', 'chinese.bin', b'\x00' + '练习.doc'.encode('gbk'))
put('corpus', 'fuzz_docname', 'blank-para2.bin', b'\x01' + 'my essay.ppt'.encode('gbk'))
put('corpus', 'fuzz_docname', 'leading-dash.bin', b'\x00-x.doc')
put('corpus', 'fuzz_docname', 'tab-option.bin', b'\x00x.doc\t--accept=socket,host=127.0.0.1,port=2002;urp;')
put('corpus', 'fuzz_docname', 'quote-option.bin', b'\x00x" --accept=socket "y.doc')
put('corpus', 'fuzz_docname', 'dotdot-text.bin', b'\x02' + base64.b64encode(b'..\\..\\secret.doc'))
