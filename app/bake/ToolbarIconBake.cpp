// Draws the toolbar's icons once when the program is built and writes their pixels as a source
// file (ToolbarImages()), so that the program shows them at its start without drawing them.
// Usage: kex_toolbar_bake <output.cpp>
#include "app/ToolbarIcons.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool WriteImages(const std::string& path) {
    // Written beside the target and renamed at the end, so a run that fails while writing leaves
    // an existing file at the path as it was.
    const std::string partial = path + ".part";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << "// Made when the program is built, from the drawings in app/ToolbarIcons.cpp.\n"
           "#include \"app/ToolbarIcons.h\"\n\n#include <cstdint>\n\nnamespace {\n\n";
    std::string table;
    // Numbers the arrays over all drawings and sides: the first drawing gets kPixels0 for side 16
    // and kPixels1 for side 24.
    int count = 0;
    // A pixel takes 12 characters and the closing zero, as in "0xFF202840u,".
    char word[16];
    for (const ToolbarDrawing& drawing : ToolbarDrawings()) {
        if (drawing.text) continue;
        for (int side : kToolbarImageSides) {
            const std::string name = "kPixels" + std::to_string(count++);
            out << "const std::uint32_t " << name << "[] = {";
            int column = 0;
            for (std::uint32_t pixel : fw::DrawIconPixels(drawing.draw, side)) {
                std::snprintf(word, sizeof word, "0x%08Xu,", pixel);
                out << (column++ % 8 == 0 ? "\n    " : " ") << word;
            }
            out << "\n};\n";
            // Collected apart, because the table has to follow the arrays it names.
            table += "    {" + std::to_string(drawing.id) + "u, {" + std::to_string(side) + ", " +
                     name + "}},\n";
        }
    }
    // C++ has no array of length zero, so this case returns an empty span.
    if (count == 0) {
        out << "} // namespace\n\nstd::span<const ToolbarImage> ToolbarImages() {\n"
               "    return {};\n}\n";
    } else {
        out << "\nconst ToolbarImage kImages[] = {\n"
            << table
            << "};\n\n} // namespace\n\nstd::span<const ToolbarImage> ToolbarImages() {\n"
               "    return kImages;\n}\n";
    }
    out.close();
    // Checked after the close, so a failure to write out the last buffer counts too. A failed open
    // also ends here, as the stream stays in its failed state.
    if (!out) return false;
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    // Made after the arguments are checked and the path copied, since Qt removes the options it
    // knows from argv.
    QGuiApplication app(argc, argv);
    if (!WriteImages(path)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
        return 1;
    }
    return 0;
}
