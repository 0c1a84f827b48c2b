// The version resources of quillory.dll and the bundled programs, read back
// as Windows' file Properties read them (GetFileVersionInfo, VerQueryValue):
// product name, the build's version in numbers and in text, a description,
// the copyright and the licence.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The name is compared with OriginalFilename, labels failures, and its ending decides which file
// type is expected.
struct File {
    const char* path;
    const char* name;  // the file's own name, as the resource gives it
};

const File kFiles[] = {
    {QUILLORY_DLL_FILE, "quillory.dll"},
    {QUILLORY_PREVIEW, "quillory-preview.exe"},
    {QUILLORY_LINT, "quillory-lint.exe"},
    {QUILLORY_MAKE_EXAMPLE, "quillory-make-example.exe"},
    {QUILLORY_TUNE, "quillory-tune.exe"},
};

// Looks the key up in one fixed string table; a key missing there comes back as "(none)", so the
// comparison fails with a readable text instead of reading a null pointer.
std::string value(const std::vector<char>& info, const char* key) {
    char* text = nullptr;
    UINT size = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &size) || text == nullptr)
        return "(none)";
    // The size counts the closing null, so strnlen drops it and still never reads past the value.
    return std::string(text, strnlen(text, size));
}

TEST(VersionResource, EveryShippedFileCarriesTheBuildsVersion) {
    for (const File& f : kFiles) {
        if (std::string(f.path).empty()) continue;  // quillory-tune without SDL2
        SCOPED_TRACE(f.name);
        DWORD unused = 0;
        const DWORD size = GetFileVersionInfoSizeA(f.path, &unused);
        // An ASSERT ends the whole test, so the files after this one go unchecked; an EXPECT lets
        // the loop go on.
        ASSERT_GT(size, 0u) << f.path << ": no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(f.path, 0, size, info.data()));

        // Will point into info's buffer, not to a copy, so info has to outlive it.
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedSize = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
        ASSERT_GE(fixedSize, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // Two 16-bit halves to a DWORD: version 1.2.3 gives 0x00010002 here and 0x00030000 below,
        // whose low half must be 0.
        EXPECT_EQ(fixed->dwFileVersionMS, DWORD(QUILLORY_VERSION_MAJOR << 16 | QUILLORY_VERSION_MINOR));
        EXPECT_EQ(fixed->dwFileVersionLS, DWORD(QUILLORY_VERSION_PATCH << 16));
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwFileType, std::string(f.name).ends_with(".dll") ? DWORD(VFT_DLL) : DWORD(VFT_APP));

        EXPECT_EQ(value(info, "ProductName"), "Quillory");
        EXPECT_EQ(value(info, "FileVersion"), QUILLORY_EXPECTED_VERSION);
        EXPECT_EQ(value(info, "ProductVersion"), QUILLORY_EXPECTED_VERSION);
        EXPECT_EQ(value(info, "OriginalFilename"), f.name);
        EXPECT_EQ(value(info, "LegalCopyright"), "Copyright (c) 2026 the Quillory authors");
        EXPECT_EQ(value(info, "License"), "MIT");
        // Only the start is fixed; the full text is streamed because EXPECT_TRUE alone would print
        // just false.
        EXPECT_TRUE(value(info, "FileDescription").starts_with("Quillory")) << value(info, "FileDescription");
    }
}

}  // namespace
