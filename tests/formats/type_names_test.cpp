/*
 * Checks how file names give types and how types give file names. The extension is looked for
 * after the last dot of the last path part, and a backslash or colon ends a path part. A master
 * line joins a type and a name with a backslash, and the archive name is made from it by putting
 * the type in place of the extension.
 */
#include "type_names.h"

#include <gtest/gtest.h>

TEST(TypeNames, TypeNameAndCodeOfArchiveNames) {
    struct Case {
        const char* name;
        const char* typeName;
        TypeCode code;
    };
    // The type name is upper-cased and cut to three letters, so X.INFO gives INF. It is returned
    // even when it has no code, as with XYZ.
    const Case cases[] = {
        {"CITY.IMG", "IMG", kImg},    {"A.VOC", "VOC", kVoc},      {"x.img", "IMG", kImg},
        {"X.INFO", "INF", kInf},      {"NODOT", "", kUnknownType}, {"A.B.SET", "SET", kSet},
        {"A.\\B", "", kUnknownType},  {"A.C:B", "", kUnknownType}, {"A.", "", kUnknownType},
        {"A.xyz", "XYZ", kUnknownType}, {"A.m1f", "M1F", kUnknownType}, {"A.mif", "MIF", kMif},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeNameOf(c.name), c.typeName) << c.name;
        EXPECT_EQ(TypeCodeOf(TypeNameOf(c.name)), c.code) << c.name;
    }
    // A code is the position in kTypeNames plus one, so reordering that table changes the codes.
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) EXPECT_EQ(TypeCodeOf(kTypeNames[i]), int(i) + 1);
}

TEST(TypeNames, ReplaceExtension) {
    EXPECT_EQ(ReplaceExtension("CITY.IMG", ".PNG"), "CITY.PNG");
    EXPECT_EQ(ReplaceExtension("A.B.PNG", ".MET"), "A.B.MET");
    EXPECT_EQ(ReplaceExtension("NODOT", ".PNG"), "NODOT.PNG");
    EXPECT_EQ(ReplaceExtension("A.B\\C", ".PNG"), "A.B\\C.PNG");
    EXPECT_EQ(ReplaceExtension("A.", ".PNG"), "A.PNG");
}

// The whole ending is compared: WAVE does not pass for WAV, though TypeNameOf would cut it to
// three letters.
TEST(TypeNames, HasExtensionWhateverItsCase) {
    EXPECT_TRUE(HasExtension("DOOR.WAV", ".WAV"));
    EXPECT_TRUE(HasExtension("door.wav", ".WAV"));
    EXPECT_TRUE(HasExtension("A.B.Wav", ".wav"));
    EXPECT_FALSE(HasExtension("DOOR.VOC", ".WAV"));
    EXPECT_FALSE(HasExtension("DOOR.WAVE", ".WAV"));
    EXPECT_FALSE(HasExtension("WAV", ".WAV"));
    EXPECT_FALSE(HasExtension("A.WAV\\B", ".WAV"));
}

TEST(TypeNames, ArchiveNameOfMasterLines) {
    struct Case {
        const char* type;
        const char* line;
        const char* archiveName;
    };
    // A:B.X first loses its path part up to the colon, then B.X takes the type as its extension
    // and becomes B.VOC.
    const Case cases[] = {
        {"IMG", "CITY.PNG", "CITY.IMG"}, {"SET", "TILES1.PNG", "TILES1.SET"}, {"VOC", "A.VOC", "A.VOC"},
        {"INF", "A.INF", "A.INF"},       {"VOC", "FOO", "FOO.VOC"},           {"IMG", "A.B.PNG", "A.B.IMG"},
        {"INF", "X.INFO", "X.INF"},      {"IMG", "x.PNG", "x.IMG"},           {"VOC", "A:B.X", "B.VOC"},
    };
    for (const Case& c : cases) {
        std::string master = MasterLine(c.type, c.line);
        EXPECT_EQ(master, std::string(c.type) + "\\" + c.line);
        EXPECT_EQ(MasterLineType(master), c.type);
        EXPECT_EQ(ArchiveNameOf(master), c.archiveName) << master;
    }
    EXPECT_EQ(FileNamePart("IMG\\CITY.PNG"), "CITY.PNG");
    EXPECT_EQ(FileNamePart("VOC\\A:B.X"), "B.X");
}
