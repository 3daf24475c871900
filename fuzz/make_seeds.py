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

# --- A step's document name to the program's arguments: a flag byte (bit 0: the name
# in para2, bit 1: the rest is the para text itself), then the name's GBK bytes ---------
put('corpus', 'fuzz_docname', 'chinese.bin', b'\x00' + '练习.doc'.encode('gbk'))
put('corpus', 'fuzz_docname', 'blank-para2.bin', b'\x01' + 'my essay.ppt'.encode('gbk'))
put('corpus', 'fuzz_docname', 'leading-dash.bin', b'\x00-x.doc')
put('corpus', 'fuzz_docname', 'tab-option.bin', b'\x00x.doc\t--accept=socket,host=127.0.0.1,port=2002;urp;')
put('corpus', 'fuzz_docname', 'quote-option.bin', b'\x00x" --accept=socket "y.doc')
put('corpus', 'fuzz_docname', 'dotdot-text.bin', b'\x02' + base64.b64encode(b'..\\..\\secret.doc'))
