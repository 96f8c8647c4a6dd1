// CString, CTime, CObList, CArchive and the registry profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/framework.h"

namespace {

// Positions and counts outside the string are clamped and are not errors: in the 12-character
// sample, Mid(10, 40) yields the two characters left, "ld", and Mid(40) yields an empty string.
TEST(CStringTest, OperationsTable)
{
    struct Case {
        const char* what;
        CString got;
        const char* want;
    };
    CString s = "Hello, World";
    CString lower = s;
    lower.MakeLower();
    CString ins = "abc";
    ins.Insert(1, "XY");
    CString insEnd = "abc";
    // 99 lies beyond the three characters, so the insertion happens at the end.
    insEnd.Insert(99, 'Z');
    CString del = "abcdef";
    del.Delete(2, 2);
    CString delPast = "abcdef";
    // Ten characters are asked for but two remain from index 4, so "ef" goes and "abcd" stays.
    delPast.Delete(4, 10);
    CString fmt;
    // 2.25 lies exactly halfway and is expected to round to the even digit, 2.2. The width of 5
    // pads it with two blanks, which after the separating space makes three in the result.
    fmt.Format("%04d/%02d %s %c %5.1f", 7, 3, "x", 'q', 2.25);
    CString cat = CString("a") + "b" + 'c' + CString("d");
    Case cases[] = {
        {"Mid(7)", s.Mid(7), "World"},
        {"Mid(7,3)", s.Mid(7, 3), "Wor"},
        {"Mid past end", s.Mid(40), ""},
        {"Mid count past end", s.Mid(10, 40), "ld"},
        {"Left", s.Left(5), "Hello"},
        {"Left too long", s.Left(99), "Hello, World"},
        {"Left negative", s.Left(-1), ""},
        {"Right", s.Right(5), "World"},
        {"Right too long", s.Right(99), "Hello, World"},
        {"MakeLower", lower, "hello, world"},
        {"Insert string", ins, "aXYbc"},
        {"Insert past end appends", insEnd, "abcZ"},
        {"Delete", del, "abef"},
        {"Delete past end", delPast, "abcd"},
        {"Format", fmt, "0007/03 x q   2.2"},
        {"Concatenation", cat, "abcd"},
    };
    // The table's name for the operation is printed with a failure, since the strings alone would
    // not say which row it was.
    for (const Case& c : cases)
        EXPECT_STREQ((LPCSTR)c.got, c.want) << c.what;
}

TEST(CStringTest, SearchAndCompare)
{
    // Counted from 0, the quotes sit at 3 and 9, "-c 0x" starts at 11 and the last 0 is at 19. The
    // search from 4 skips the first quote, and a start beyond the end finds nothing.
    CString s = "-s \"dvr#1\" -c 0x00F0";
    EXPECT_EQ(s.Find("-c 0x"), 11);
    EXPECT_EQ(s.Find('"'), 3);
    EXPECT_EQ(s.Find('"', 4), 9);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.Find('s', 100), -1);
    EXPECT_EQ(s.ReverseFind('0'), 19);
    EXPECT_EQ(s.ReverseFind('q'), -1);
    EXPECT_TRUE(CString("abc") == "abc");
    EXPECT_TRUE(CString("abc") != "abd");
    EXPECT_TRUE(CString("abc") < CString("abd"));
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_TRUE(CString().IsEmpty());
    CString b;
    char* p = b.GetBuffer(10);
    std::strcpy(p, "xyz");
    // Without an argument the length is taken from the terminator just written, giving 3 and not
    // the 10 reserved. Until this call the string's length does not reflect what was copied in.
    b.ReleaseBuffer();
    EXPECT_EQ(b.GetLength(), 3);
    EXPECT_STREQ((LPCSTR)b, "xyz");
}

TEST(CStringTest, FormatLongText)
{
    // Long enough to overrun a small fixed formatting buffer; the 5000 letters and two brackets
    // must all arrive, 5002 in total.
    std::string big(5000, 'k');
    CString s;
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
}

// 15:06:07 is chosen because it reads differently on the 12-hour clock, 03 PM, and because month 3
// and day 4 would expose a swap.
TEST(CTimeTest, FormatTable)
{
    CTime t(2026, 3, 4, 15, 6, 7);
    struct Case {
        const char* format;
        const char* want;
    } cases[] = {
        {"%Y-%m-%d  %H:%M:%S", "2026-03-04  15:06:07"},
        {"%Y-%m-%d   %I:%M:%S %p", "2026-03-04   03:06:07 PM"},
        {"%d/%m/%y", "04/03/26"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ((LPCSTR)t.Format(c.format), c.want) << c.format;
    EXPECT_EQ(t.GetYear(), 2026);
    EXPECT_EQ(t.GetMonth(), 3);
    EXPECT_EQ(t.GetDay(), 4);
    EXPECT_EQ(t.GetHour(), 15);
    EXPECT_EQ(t.GetMinute(), 6);
    EXPECT_EQ(t.GetSecond(), 7);
    // Days are counted from 1 for Sunday.
    EXPECT_EQ(t.GetDayOfWeek(), 4);  // a Wednesday
    // The span's arguments are days, hours, minutes and seconds, so this is one hour, or 3600
    // seconds.
    CTime later = t + CTimeSpan(0, 1, 0, 0);
    EXPECT_EQ((later - t).GetTotalSeconds(), 3600);
    CTime now = CTime::GetCurrentTime();
    EXPECT_GT(now.GetYear(), 2020);
}

TEST(CObListTest, OrderAndRemoval)
{
    // The items live on the stack and the list holds their addresses, so removing an entry must
    // not delete the object.
    struct Item : CObject {
        explicit Item(int v) : v(v) {}
        int v;
    };
    Item a(1), b(2), c(3);
    CObList list(10);
    list.AddTail(&a);
    list.AddTail(&c);
    POSITION pc = list.Find(&c);
    // The list holds 1 and 3; inserting before the position of 3 gives 1, 2, 3.
    list.InsertBefore(pc, &b);
    ASSERT_EQ(list.GetCount(), 3);
    std::string order;
    // GetNext returns the item at pos and moves pos on; it becomes null after the last item and
    // ends the loop.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        order += std::to_string(((Item*)list.GetNext(pos))->v);
    EXPECT_EQ(order, "123");
    EXPECT_EQ(list.GetAt(list.FindIndex(1)), &b);
    // Three items have indexes 0 to 2, so 3 is the first that yields no position.
    EXPECT_EQ(list.FindIndex(3), nullptr);
    // Taking out the middle item must relink its neighbours: the head is then 1, and after it is
    // removed 3 is both head and tail.
    list.RemoveAt(list.Find(&b));
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(list.GetHead(), &c);
    EXPECT_EQ(list.RemoveTail(), &c);
    EXPECT_TRUE(list.IsEmpty());
}

// Without the environment variable the files go to the current directory. A Unix path such as
// /tmp/x becomes Z:\tmp\x\strings.bin for the name strings.bin.
CString TempPath(const char* name)
{
    const char* dir = std::getenv("OVRIN_TEST_TMP");
    CString p = dir ? dir : ".";
    // Wine maps the Unix scratch directory through drive Z:.
    if (p.GetLength() > 0 && p[0] == '/') {
        p = "Z:" + p;
        p.Replace('/', '\\');
    }
    return p + "\\" + name;
}

// Lengths up to 254 take one byte. From 255 a 0xFF byte is followed by a 16-bit length, low byte
// first, and from 65534 by 0xFFFF and a 32-bit length: 70000 is 0x11170, stored as 70 11 01 00.
// The prefixes give their sizes explicitly because they contain zero bytes.
TEST(CArchiveTest, StringLengthPrefixTable)
{
    struct Case {
        int length;
        std::string prefix;
    } cases[] = {
        {0, std::string("\x00", 1)},
        {254, std::string("\xFE", 1)},
        {255, std::string("\xFF\xFF\x00", 3)},
        {65533, std::string("\xFF\xFD\xFF", 3)},
        {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    CString path = TempPath("strings.bin");
    for (const Case& c : cases) {
        CString text(std::string((size_t)c.length, 'a').c_str());
        {
            CFile f;
            ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
            CArchive ar(&f, CArchive::store);
            // The number after the string acts as a marker: it reads back correctly only if
            // loading consumed exactly the bytes that storing wrote.
            ar << text << (DWORD)0x11223344;
            // Closing writes out what the archive still buffers, so the failure state is asked for
            // afterwards. The file itself closes at the end of the block, before it is opened
            // again for reading.
            ar.Close();
            EXPECT_FALSE(ar.HasFailed());
        }
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeRead));
        // Prefix, text and the four bytes of the marker: for length 255 that is 3 + 255 + 4 = 262.
        ASSERT_EQ(f.GetLength(), c.prefix.size() + (size_t)c.length + 4) << c.length;
        std::string head(c.prefix.size(), '\0');
        f.Read(head.data(), (UINT)head.size());
        EXPECT_EQ(head, c.prefix) << c.length;
        // The prefix was read straight from the file, so the position has to go back before the
        // archive starts.
        f.SeekToBegin();
        CArchive ar(&f, CArchive::load);
        CString back;
        DWORD tail = 0;
        ar >> back >> tail;
        EXPECT_FALSE(ar.HasFailed());
        EXPECT_EQ(back.GetLength(), c.length);
        EXPECT_EQ(tail, 0x11223344u);
    }
}

TEST(CArchiveTest, TruncatedStringFails)
{
    CString path = TempPath("short.bin");
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        const unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 'a', 'b'};  // claims 1 GiB
        f.Write(bytes, sizeof bytes);
    }
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load, 16);
    CString s;
    // Starts at a value other than 0, so the check shows that a read after the failure stores 0
    // and does not leave the variable untouched.
    DWORD after = 5;
    ar >> s >> after;
    EXPECT_TRUE(ar.HasFailed());
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(after, 0u);
}

class ProfileApp : public CWinApp {};

TEST(ProfileTest, RoundTrip)
{
    ProfileApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_HIDE));
    app.SetRegistryKey("OvrinTestKey");
    // The first two reads expect the default back, so the section has to start without these
    // values. GetProfileInt's result is cast because negative numbers are stored as unsigned.
    EXPECT_EQ((int)app.GetProfileInt("Settings", "PositionX", -2), -2);
    EXPECT_STREQ((LPCSTR)app.GetProfileString("Settings", "LocalPlay", "C:\\"), "C:\\");
    EXPECT_TRUE(app.WriteProfileInt("Settings", "PositionX", -7));
    EXPECT_TRUE(app.WriteProfileString("Settings", "LocalPlay", "D:\\clips"));
    // The zero in the middle would cut the data to two bytes if it were handled as text.
    BYTE blob[] = {1, 2, 0, 4};
    EXPECT_TRUE(app.WriteProfileBinary("Settings", "Blob", blob, sizeof blob));
    EXPECT_EQ((int)app.GetProfileInt("Settings", "PositionX", -2), -7);
    EXPECT_STREQ((LPCSTR)app.GetProfileString("Settings", "LocalPlay", "C:\\"), "D:\\clips");
    BYTE* data = nullptr;
    UINT n = 0;
    // The call allocates the buffer and the caller owns it, hence the delete[] below. The length
    // comes back separately.
    ASSERT_TRUE(app.GetProfileBinary("Settings", "Blob", &data, &n));
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(std::memcmp(data, blob, 4), 0);
    delete[] data;
    // The values sit where other programs and the installer expect them.
    HKEY h;
    CString path;
    path.Format("Software\\OvrinTestKey\\%s\\Settings", app.m_pszAppName);
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &h), ERROR_SUCCESS);
    // size goes in as the room available and comes back as the bytes stored, so it must be set
    // before the query.
    DWORD v = 0, size = sizeof v, type = 0;
    EXPECT_EQ(::RegQueryValueExA(h, "PositionX", nullptr, &type, (LPBYTE)&v, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    // The registry holds the unsigned pattern 0xFFFFFFF9, which is -7 again after the cast.
    EXPECT_EQ((int)v, -7);
    ::RegCloseKey(h);
    // A value of another type reads as the default.
    EXPECT_EQ((int)app.GetProfileInt("Settings", "LocalPlay", 42), 42);
}

}  // namespace
