#pragma once

// The container sessions that the crash tests end early, and what a reader sees of the file that they leave.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dodivizod/storage/Hdf5/Hdf5DataFiler.h"
#include "tests/support/OwnFilers.h"
#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {

using Filer = std::unique_ptr<DataFiler>;

inline Filer OpenContainer(const Path& path, std::uint32_t access) {
    auto filer = std::make_unique<Storage::Hdf5::Hdf5DataFiler>();
    filer->Open(path.wstring(), access);
    return filer;
}

inline std::size_t Digest(const DoubleMatrix2D& surface) {
    std::size_t digest = 0;
    for (int row = 0; row < surface.Height(); ++row) {
        const std::span<const std::byte> bytes = std::as_bytes(surface.Row(row));
        digest =
            digest * 31 + std::hash<std::string_view>()({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    return digest;
}

/// What a reader sees of the file's measurements: each one's comment, size and heights; or "not opened: " and the
/// status of the opening.
inline std::string Contents(const Path& path) {
    const Filer filer = OpenContainer(path, DataFiler::ReadOnly);
    if (!Succeeded(*filer)) return "not opened: " + filer->GetStatus().GetPrintString();
    std::ostringstream seen;
    const auto describe = [&](DataElement* element) {
        auto* const measurement = dynamic_cast<MeasurementElement*>(element);
        if (measurement == nullptr) return;
        DoubleMatrix2D surface;
        measurement->ReadSurface(surface, nullptr);
        seen << measurement->GetAttributes()->GetAttribute("comment", std::string("-")) << ' ' << surface.Width() << 'x'
             << surface.Height() << ' ' << Digest(surface) << ' ' << Code(*measurement) << '\n';
    };
    if (auto* const sequence = dynamic_cast<SequenceElement*>(filer->GetElement(DataElementCategory::Sequence))) {
        for (int member = 0; member < sequence->GetCount(); ++member) describe(sequence->GetElement(member));
    }
    describe(filer->GetElement(DataElementCategory::Measurement));
    filer->Close();
    if (!Succeeded(*filer)) seen << "closed with " << filer->GetStatus().GetPrintString();
    return seen.str();
}

/// Adds a member to the sample sequence, and with `edit` changes the comments of two others; answers the code of
/// `Close`.
inline int AppendMember(const Path& path, bool edit) {
    const Filer filer = OpenContainer(path, DataFiler::ReadWrite);
    if (!Succeeded(*filer)) return Code(*filer);
    auto& sequence = dynamic_cast<SequenceElement&>(*filer->GetElement(DataElementCategory::Sequence));
    auto& added =
        dynamic_cast<MeasurementElement&>(*filer->CreateElement(&sequence, "Added", DataElementCategory::Measurement));
    const DoubleMatrix2D surface = SampleSurface(2e-9, 3);
    added.WriteMeasurement(&surface, noIntensity, nullptr);
    if (edit) {
        for (const int member : {0, 2})
            sequence.GetElement(member)->GetAttributes()->SetAttribute("comment", std::string("edited"));
    }
    filer->Close();
    return Code(*filer);
}

inline int AppendAndEdit(const Path& path) { return AppendMember(path, true); }

/// Makes a file at `path` of one measurement with `surface`, and answers its bytes.
inline std::string ContainerOf(const Path& path, const DoubleMatrix2D& surface) {
    {
        const Filer filer = OpenContainer(path, DataFiler::Create);
        auto& measurement =
            dynamic_cast<MeasurementElement&>(*filer->CreateElement("Measurement", DataElementCategory::Measurement));
        measurement.WriteMeasurement(&surface, noIntensity, nullptr);
        filer->Close();
        if (!Succeeded(*filer)) throw std::runtime_error(filer->GetStatus().GetPrintString());
    }
    return ReadBytes(path);
}

/// A file of one small measurement.
inline std::string SmallContainer(const Path& path) {
    return ContainerOf(path, SampleSurface(1e-9, 0, Window2D(0, 0, 64, 64)));
}

/// Changes the comment of the file's measurement, which leaves the file about as long as it was; answers the code of
/// `Close`.
inline int EditComment(const Path& path) {
    const Filer filer = OpenContainer(path, DataFiler::ReadWrite);
    if (!Succeeded(*filer)) return Code(*filer);
    filer->GetElement(DataElementCategory::Measurement)
        ->GetAttributes()
        ->SetAttribute("comment", std::string("edited alone"));
    filer->Close();
    return Code(*filer);
}

/// Heights of a surface larger than what a session keeps in memory.
inline const DoubleMatrix2D& LargeSurface(double offset) {
    static std::map<double, DoubleMatrix2D> made;
    const auto [surface, isNew] = made.try_emplace(offset);
    if (isNew) {
        surface->second = MakeSurface(Window2D(0, 0, 1500, 1500), [&](int row, int column) {
            return std::optional(1e-9 * (row - column) + offset);
        });
    }
    return surface->second;
}

/// A file of one measurement with the large surface at offset 0.
inline std::string LargeContainer(const Path& path) { return ContainerOf(path, LargeSurface(0)); }

/// Rewrites the large surface of a file that `LargeContainer` made, at offset 5 nm; answers the code of `Close`.
inline int RewriteLarge(const Path& path) {
    const Filer filer = OpenContainer(path, DataFiler::ReadWrite);
    if (!Succeeded(*filer)) return Code(*filer);
    auto& measurement = dynamic_cast<MeasurementElement&>(*filer->GetElement(DataElementCategory::Measurement));
    const DoubleMatrix2D& surface = LargeSurface(5e-9);
    // The same item again, of the same size: its values are replaced where they lie.
    measurement.WriteDoubleMatrix("Surface", surface);
    filer->Close();
    return Code(*filer);
}

/// A test hook that does `act` before the file's write of index `written`, counted from 0 among the writes to the
/// file that follow the journal's.
inline Storage::File::TestHook AtWriteAfterTheJournal(int written, const std::function<void()>& act) {
    return [=, journaled = false, count = 0](Storage::File::Moment moment, const std::string& path) mutable {
        if (moment != Storage::File::Moment::Writing) return;
        if (path.ends_with("-journal")) {
            journaled = true;
        } else if (journaled && count++ == written) {
            act();
        }
    };
}

}  // namespace Vosk::Dodivizod::Tests
