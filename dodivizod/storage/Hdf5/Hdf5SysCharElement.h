/*
 * Maps the named items of a system characterisation onto the inherited operations that take an
 * item name. A call picks a constant from names, joins the qualifier to it where the item has
 * variants, and hands the caller's arguments on. IDR, ISE and system error take a qualifier; data
 * cube, merit map and signal spectrum are single items under the bare constant. Apart from the
 * chunker version text the class adds no state of its own. A write and a later read meet only when
 * both build the same name, so a changed constant or separator has to change for all methods of an
 * item together.
 */
#pragma once

#include <string>

#include "dodivizod/storage/Hdf5/ContainerNames.h"
#include "dodivizod/storage/Hdf5/Hdf5DataElement.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// A system characterisation in a container file. Each named operation is the generic one for its item. The variants
/// of an item, such as "IDR - Left" and "IDR - Right", share the group of their base name.
class Hdf5SysCharElement final : public Hdf5DataElement, public SysCharElement {
public:
    using Hdf5DataElement::Hdf5DataElement;

    // Gives the default when the element holds no data cube. The default is copied into the
    // element first, so a temporary may be passed: the result does not depend on the lifetime of
    // the argument.
    const std::string& GetDataCubeChunkerVersion(const std::string& defaultValue) override;

    // The inherited method expects the item name after the three outputs and before the flags.
    // Both flags are bool, so swapping them would still compile and go unnoticed.
    void GetDataCubeDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, names::dataCube, keepExisting, overwrite);
    }
    // Addresses the same item as the overload with separate pointers; the two differ only in how
    // the caller receives the context.
    void GetDataCubeDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        GetDataContext(context, names::dataCube, keepExisting, overwrite);
    }
    void SetDataCubeDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, names::dataCube);
    }
    void SetDataCubeDataContext(const DataContext& context) override { SetDataContext(context, names::dataCube); }
    std::size_t GetDataCubeDataSize() override { return GetDataSize(names::dataCube); }
    bool HasDataCubeData() override { return HasData(names::dataCube); }
    // The data cube is the one item here that can also pass through an IOChunker instead of a
    // single buffer. In both forms the name comes first, unlike in the context calls.
    void ReadDataCubeData(IOChunker& chunker) override { ReadData(names::dataCube, chunker); }
    void ReadDataCubeData(void* buffer, std::size_t size) override { ReadData(names::dataCube, buffer, size); }
    // Writing through a chunker and writing from a buffer use the same item name, so these are two
    // ways to fill one data cube and not two separate stores.
    void WriteDataCubeData(IOChunker& chunker) override { WriteData(names::dataCube, chunker); }
    void WriteDataCubeData(const void* buffer, std::size_t size) override { WriteData(names::dataCube, buffer, size); }

    // The joined name is a temporary string. It lives until the inherited call has returned, which
    // is long enough as long as nobody keeps a reference or pointer to it afterwards. The same
    // holds for the other qualified items below.
    void GetIDRDataContext(const Qualifier& qualifier, Window2D** window, UnitNumber* lateralResolution,
                           PropertyBag* dataAttributes, bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, JoinQualifiedName(names::idr, qualifier),
                       keepExisting, overwrite);
    }
    void GetIDRDataContext(const Qualifier& qualifier, DataContext& context, bool keepExisting,
                           bool overwrite) override {
        GetDataContext(context, JoinQualifiedName(names::idr, qualifier), keepExisting, overwrite);
    }
    void SetIDRDataContext(const Qualifier& qualifier, const Window2D* window, const UnitNumber* lateralResolution,
                           const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, JoinQualifiedName(names::idr, qualifier));
    }
    void SetIDRDataContext(const Qualifier& qualifier, const DataContext& context) override {
        SetDataContext(context, JoinQualifiedName(names::idr, qualifier));
    }
    std::size_t GetIDRDataSize(const Qualifier& qualifier) override {
        return GetDataSize(JoinQualifiedName(names::idr, qualifier));
    }
    // Asks about the exact variant: with the qualifier text "Left" the name is "IDR - Left", and
    // plain "IDR" is not tried as a fallback.
    bool HasIDRData(const Qualifier& qualifier) override { return HasData(JoinQualifiedName(names::idr, qualifier)); }
    void ReadIDRData(const Qualifier& qualifier, void* buffer, std::size_t size) override {
        ReadData(JoinQualifiedName(names::idr, qualifier), buffer, size);
    }
    // The caller cannot choose a window here: the method has no parameter for one and passes null
    // as the last argument.
    void ReadIDR(const Qualifier& qualifier, IntMatrix2D& matrix) override {
        ReadIntMatrix(JoinQualifiedName(names::idr, qualifier), matrix, nullptr);
    }
    // Writing needs both names, the item's own and the base name whose group the variants share.
    // For the qualifier text "Right" these are "IDR - Right" and "IDR"; for an empty text the two
    // are equal.
    void WriteIDR(const Qualifier& qualifier, const IntMatrix2D& matrix) override {
        WriteMatrix(JoinQualifiedName(names::idr, qualifier), names::idr, matrix);
    }
    // The converter is looked up under the full variant name, so a caller working with several
    // qualifiers asks once for each instead of reusing the first result.
    UnitManager* GetIDRXConverter(const Qualifier& qualifier) override {
        return GetXConverter(JoinQualifiedName(names::idr, qualifier));
    }
    UnitManager* GetIDRYConverter(const Qualifier& qualifier) override {
        return GetYConverter(JoinQualifiedName(names::idr, qualifier));
    }
    UnitManager* GetIDRZConverter(const Qualifier& qualifier) override {
        return GetZConverter(JoinQualifiedName(names::idr, qualifier));
    }

    // The ISE methods mirror the IDR ones with another base name, and both items are integer
    // matrices. A change to how one of them is forwarded normally belongs in the other too.
    void GetISEDataContext(const Qualifier& qualifier, Window2D** window, UnitNumber* lateralResolution,
                           PropertyBag* dataAttributes, bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, JoinQualifiedName(names::ise, qualifier),
                       keepExisting, overwrite);
    }
    void GetISEDataContext(const Qualifier& qualifier, DataContext& context, bool keepExisting,
                           bool overwrite) override {
        GetDataContext(context, JoinQualifiedName(names::ise, qualifier), keepExisting, overwrite);
    }
    void SetISEDataContext(const Qualifier& qualifier, const Window2D* window, const UnitNumber* lateralResolution,
                           const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, JoinQualifiedName(names::ise, qualifier));
    }
    void SetISEDataContext(const Qualifier& qualifier, const DataContext& context) override {
        SetDataContext(context, JoinQualifiedName(names::ise, qualifier));
    }
    std::size_t GetISEDataSize(const Qualifier& qualifier) override {
        return GetDataSize(JoinQualifiedName(names::ise, qualifier));
    }
    bool HasISEData(const Qualifier& qualifier) override { return HasData(JoinQualifiedName(names::ise, qualifier)); }
    void ReadISEData(const Qualifier& qualifier, void* buffer, std::size_t size) override {
        ReadData(JoinQualifiedName(names::ise, qualifier), buffer, size);
    }
    void ReadISE(const Qualifier& qualifier, IntMatrix2D& matrix) override {
        ReadIntMatrix(JoinQualifiedName(names::ise, qualifier), matrix, nullptr);
    }
    // The base constant appears twice and has to be the same both times. With a different second
    // argument the matrix would carry an ISE name but be given the group of another item.
    void WriteISE(const Qualifier& qualifier, const IntMatrix2D& matrix) override {
        WriteMatrix(JoinQualifiedName(names::ise, qualifier), names::ise, matrix);
    }
    UnitManager* GetISEXConverter(const Qualifier& qualifier) override {
        return GetXConverter(JoinQualifiedName(names::ise, qualifier));
    }
    UnitManager* GetISEYConverter(const Qualifier& qualifier) override {
        return GetYConverter(JoinQualifiedName(names::ise, qualifier));
    }
    UnitManager* GetISEZConverter(const Qualifier& qualifier) override {
        return GetZConverter(JoinQualifiedName(names::ise, qualifier));
    }

    // The merit map has no qualifier, so its constant is the complete name and no string has to be
    // joined.
    void GetMeritMapDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, names::meritMap, keepExisting, overwrite);
    }
    void GetMeritMapDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        GetDataContext(context, names::meritMap, keepExisting, overwrite);
    }
    void SetMeritMapDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, names::meritMap);
    }
    void SetMeritMapDataContext(const DataContext& context) override { SetDataContext(context, names::meritMap); }
    std::size_t GetMeritMapDataSize() override { return GetDataSize(names::meritMap); }
    bool HasMeritMapData() override { return HasData(names::meritMap); }
    void ReadMeritMapData(void* buffer, std::size_t size) override { ReadData(names::meritMap, buffer, size); }
    // The merit map holds doubles, so reading goes through the double matrix call; IDR and ISE use
    // the integer one.
    void ReadMeritMap(DoubleMatrix2D& matrix) override { ReadDoubleMatrix(names::meritMap, matrix, nullptr); }
    // Takes the item name alone, as there are no variants that would need a shared group. The
    // qualified items call WriteMatrix with a second name for that reason.
    void WriteMeritMap(const DoubleMatrix2D& matrix) override { WriteDoubleMatrix(names::meritMap, matrix); }
    UnitManager* GetMeritMapXConverter() override { return GetXConverter(names::meritMap); }
    UnitManager* GetMeritMapYConverter() override { return GetYConverter(names::meritMap); }
    UnitManager* GetMeritMapZConverter() override { return GetZConverter(names::meritMap); }

    // The spectrum's context consists of attributes only. The two nulls take the places of the
    // window and the lateral resolution, which this interface does not offer for it.
    void GetSignalSpectrumDataContext(PropertyBag* dataAttributes, bool keepExisting, bool overwrite) override {
        GetDataContext(nullptr, nullptr, dataAttributes, names::signalSpectrum, keepExisting, overwrite);
    }
    std::size_t GetSignalSpectrumDataSize() override { return GetDataSize(names::signalSpectrum); }
    bool HasSignalSpectrumData() override { return HasData(names::signalSpectrum); }
    // The spectrum is read and written as a bare buffer. Nothing in these signatures states the
    // element type, so reader and writer have to agree on the layout themselves.
    void ReadSignalSpectrumData(void* buffer, std::size_t size) override {
        ReadData(names::signalSpectrum, buffer, size);
    }
    // Passes null for window and lateral resolution, matching the getter, so a caller can neither
    // set nor read them through the spectrum methods.
    void SetSignalSpectrumDataContext(const PropertyBag* dataAttributes) override {
        SetDataContext(nullptr, nullptr, dataAttributes, names::signalSpectrum);
    }
    void WriteSignalSpectrumData(const void* buffer, std::size_t size) override {
        WriteData(names::signalSpectrum, buffer, size);
    }

    // System error combines both patterns: it is qualified like IDR and ISE, but its values are
    // doubles like those of the merit map.
    void GetSystemErrorDataContext(const Qualifier& qualifier, Window2D** window, UnitNumber* lateralResolution,
                                   PropertyBag* dataAttributes, bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, JoinQualifiedName(names::systemError, qualifier),
                       keepExisting, overwrite);
    }
    void GetSystemErrorDataContext(const Qualifier& qualifier, DataContext& context, bool keepExisting,
                                   bool overwrite) override {
        GetDataContext(context, JoinQualifiedName(names::systemError, qualifier), keepExisting, overwrite);
    }
    void SetSystemErrorDataContext(const Qualifier& qualifier, const Window2D* window,
                                   const UnitNumber* lateralResolution, const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, JoinQualifiedName(names::systemError, qualifier));
    }
    void SetSystemErrorDataContext(const Qualifier& qualifier, const DataContext& context) override {
        SetDataContext(context, JoinQualifiedName(names::systemError, qualifier));
    }
    std::size_t GetSystemErrorDataSize(const Qualifier& qualifier) override {
        return GetDataSize(JoinQualifiedName(names::systemError, qualifier));
    }
    bool HasSystemErrorData(const Qualifier& qualifier) override {
        return HasData(JoinQualifiedName(names::systemError, qualifier));
    }
    void ReadSystemErrorData(const Qualifier& qualifier, void* buffer, std::size_t size) override {
        ReadData(JoinQualifiedName(names::systemError, qualifier), buffer, size);
    }
    // The matrix type has to stay in step with WriteSystemError, which takes doubles as well.
    void ReadSystemError(const Qualifier& qualifier, DoubleMatrix2D& matrix) override {
        ReadDoubleMatrix(JoinQualifiedName(names::systemError, qualifier), matrix, nullptr);
    }
    // Calls the same two-name operation as IDR and ISE; the type of the matrix argument is what
    // tells the double case from the integer one.
    void WriteSystemError(const Qualifier& qualifier, const DoubleMatrix2D& matrix) override {
        WriteMatrix(JoinQualifiedName(names::systemError, qualifier), names::systemError, matrix);
    }
    // The X, Y and Z converters come from three different inherited calls, but they must all be
    // given the same joined name to describe one matrix.
    UnitManager* GetSystemErrorXConverter(const Qualifier& qualifier) override {
        return GetXConverter(JoinQualifiedName(names::systemError, qualifier));
    }
    UnitManager* GetSystemErrorYConverter(const Qualifier& qualifier) override {
        return GetYConverter(JoinQualifiedName(names::systemError, qualifier));
    }
    UnitManager* GetSystemErrorZConverter(const Qualifier& qualifier) override {
        return GetZConverter(JoinQualifiedName(names::systemError, qualifier));
    }

private:
    // Appends " - " and the qualifier text to the base name, or returns the base name unchanged
    // when the text is empty. Stored variants are found again only by rebuilding this exact
    // string, so another separator would no longer match names already in a file.
    static std::string JoinQualifiedName(const char* baseName, const Qualifier& qualifier);

    // Keeps the text alive for the reference that GetDataCubeChunkerVersion returns. A local
    // string there would leave the caller with a dangling reference.
    std::string chunkerVersion_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
