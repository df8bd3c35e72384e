#pragma once

#include <QByteArray>

// A notes sheet as Excel on Japanese Windows saves it as "CSV (コンマ区切り)":
// code page 932 without a byte order mark, CR LF between records, LF inside a
// cell. Its path holds 0x5C ("\", shown as "¥" there); its note holds 表 and ソ,
// whose second byte is 0x5C as well, the characters whose Microsoft mappings
// differ from JIS X 0208's (～ U+FF5E, － U+FF0D, ∥ U+2225), NEC's ① and
// half-width katakana. The bytes were made with glibc's iconv (CP932) from
// CP932_FIXTURE_TEXT.
inline QByteArray cp932_fixture()
{
    return QByteArray::fromHex("8374 8340 8343 838b 96bc 2c83 7083 582c 8e42 8965 93fa 8e9e 2c83 8183 820d 0a49"
                               "4d47 5f30 3030 312e 4a50 472c 433a 5c55 7365 7273 5c8e 5293 635c 8eca 905e 5c49"
                               "4d47 5f30 3030 312e 4a50 472c 3230 3233 2f37 2f31 3520 393a 3330 2c22 8d60 82cc"
                               "92a9 8141 90b0 82ea 0a95 5c8e a683 5c83 7483 6720 2222 88f8 9770 2222 2087 4081"
                               "6081 7c81 6120 b6c0 b6c5 220d 0a88 c993 a42e 6a70 672c 2c2c 273d 312b 310d 0a");
}

// The same sheet as UTF-8 text.
inline constexpr char CP932_FIXTURE_TEXT[] =
    "ファイル名,パス,撮影日時,メモ\r\n"
    "IMG_0001.JPG,C:\\Users\\山田\\写真\\IMG_0001.JPG,2023/7/15 9:30,\"港の朝、晴れ\n"
    "表示ソフト \"\"引用\"\" ①～－∥ ｶﾀｶﾅ\"\r\n"
    "伊豆.jpg,,,'=1+1\r\n";
