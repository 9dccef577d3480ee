/*
 * Rewrites the end of each text sample and expects the same surface as from the untouched file.
 * The expected matrix comes from the sample itself, read through the same format. For each line
 * end the sample is then written twice, once closed by that line end and once cut off after its
 * last character. Only the very end changes: inner lines keep their own line ends.
 */
#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using LastLine = FormatTest;

TEST_F(LastLine, WithoutALineEndReadsInEveryTextFormat) {
    const struct {
        const char *format, *sample;
    } samples[] = {
        {"Ascii", "ascii-1.txt"}, {"Ascii", "ascii-2-frames.txt"}, {"XYZ", "xyz.txt"},
        {"SDF", "sdf.txt"},       {"CodeV", "codev.txt"},
    };
    for (const auto& [format, sample] : samples) {
        const DoubleMatrix2D expected = ReadSurface(format, SamplePath(sample));
        const std::string bytes = ReadBytes(SamplePath(sample));
        for (const std::string_view end : {"\r\n", "\n", "\r"}) {
            SCOPED_TRACE(std::string(sample) + " without a last " +
                         (end == "\r"   ? "CR"
                          : end == "\n" ? "LF"
                                        : "CR LF"));
            // Each sample's last line ends with one line end, or with none.
            std::string_view body(bytes);
            while (body.ends_with('\n') || body.ends_with('\r')) body.remove_suffix(1);
            const Path path = Scratch();
            // The closed variant comes first as a control: if it fails as well, the missing line
            // end is not the cause.
            for (const std::string_view last : {end, std::string_view()}) {
                WriteBytes(path, std::string(body) + std::string(last));
                const auto filer = NewFiler(format);
                filer->Open(path.wstring(), DataFiler::ReadOnly);
                // A failed opening is recorded and skipped, so the remaining variants still run.
                if (!Succeeded(*filer)) {
                    ADD_FAILURE() << filer->GetStatus().GetMessage() << (last.empty() ? " without" : " with");
                    continue;
                }
                MeasurementElement& element = MeasurementOf(*filer);
                DoubleMatrix2D surface;
                element.ReadSurface(surface, nullptr);
                EXPECT_TRUE(Succeeded(element));
                EXPECT_TRUE(SameValues(surface, expected));
                // Not every sample needs to have intensity. Where it exists, only the status of
                // its reading is checked, not the values.
                if (element.HasIntensityData()) {
                    IntMatrix2D intensity;
                    element.ReadIntensity(intensity, nullptr);
                    EXPECT_TRUE(Succeeded(element));
                }
            }
        }
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
