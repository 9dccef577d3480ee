#pragma once

#include <string>
#include <utility>

#include "host-interfaces/DataElement.h"

namespace Vosk::Dodivizod::Analysis {

/// Names one variant of an item, such as "Left". The empty text names the plain item.
class Qualifier {
public:
    Qualifier() = default;
    explicit Qualifier(std::string text) : text_(std::move(text)) {}

    const std::string& GetText() const { return text_; }

private:
    std::string text_;
};

/// What is known of the instrument itself: a raw data cube, the maps IDR, ISE and system error in named variants, a
/// merit map and a raw signal spectrum. Only the container holds this kind.
///
/// An operation that is named after an item is the `DataElement` operation for that item, with the same contract and
/// ownership. Matrices are read whole.
class SysCharElement : public virtual DataElement {
public:
    ~SysCharElement() override;

    virtual void GetDataCubeDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                        bool keepExisting, bool overwrite) = 0;
    virtual void GetDataCubeDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    virtual void SetDataCubeDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                        const PropertyBag* dataAttributes) = 0;
    virtual void SetDataCubeDataContext(const DataContext& context) = 0;
    /// The version text of the chunker that wrote the cube, or a copy of the default; valid until the next call.
    virtual const std::string& GetDataCubeChunkerVersion(const std::string& defaultValue) = 0;
    virtual std::size_t GetDataCubeDataSize() = 0;
    virtual bool HasDataCubeData() = 0;
    virtual void ReadDataCubeData(IOChunker& chunker) = 0;
    virtual void ReadDataCubeData(void* buffer, std::size_t size) = 0;
    virtual void WriteDataCubeData(IOChunker& chunker) = 0;
    virtual void WriteDataCubeData(const void* buffer, std::size_t size) = 0;

    virtual void GetIDRDataContext(const Qualifier& qualifier, Window2D** window, UnitNumber* lateralResolution,
                                   PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual void GetIDRDataContext(const Qualifier& qualifier, DataContext& context, bool keepExisting,
                                   bool overwrite) = 0;
    virtual void SetIDRDataContext(const Qualifier& qualifier, const Window2D* window,
                                   const UnitNumber* lateralResolution, const PropertyBag* dataAttributes) = 0;
    virtual void SetIDRDataContext(const Qualifier& qualifier, const DataContext& context) = 0;
    virtual std::size_t GetIDRDataSize(const Qualifier& qualifier) = 0;
    virtual bool HasIDRData(const Qualifier& qualifier) = 0;
    virtual void ReadIDRData(const Qualifier& qualifier, void* buffer, std::size_t size) = 0;
    virtual void ReadIDR(const Qualifier& qualifier, IntMatrix2D& matrix) = 0;
    virtual void WriteIDR(const Qualifier& qualifier, const IntMatrix2D& matrix) = 0;
    virtual UnitManager* GetIDRXConverter(const Qualifier& qualifier) = 0;
    virtual UnitManager* GetIDRYConverter(const Qualifier& qualifier) = 0;
    virtual UnitManager* GetIDRZConverter(const Qualifier& qualifier) = 0;

    virtual void GetISEDataContext(const Qualifier& qualifier, Window2D** window, UnitNumber* lateralResolution,
                                   PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual void GetISEDataContext(const Qualifier& qualifier, DataContext& context, bool keepExisting,
                                   bool overwrite) = 0;
    virtual void SetISEDataContext(const Qualifier& qualifier, const Window2D* window,
                                   const UnitNumber* lateralResolution, const PropertyBag* dataAttributes) = 0;
    virtual void SetISEDataContext(const Qualifier& qualifier, const DataContext& context) = 0;
    virtual std::size_t GetISEDataSize(const Qualifier& qualifier) = 0;
    virtual bool HasISEData(const Qualifier& qualifier) = 0;
    virtual void ReadISEData(const Qualifier& qualifier, void* buffer, std::size_t size) = 0;
    virtual void ReadISE(const Qualifier& qualifier, IntMatrix2D& matrix) = 0;
    virtual void WriteISE(const Qualifier& qualifier, const IntMatrix2D& matrix) = 0;
    virtual UnitManager* GetISEXConverter(const Qualifier& qualifier) = 0;
    virtual UnitManager* GetISEYConverter(const Qualifier& qualifier) = 0;
    virtual UnitManager* GetISEZConverter(const Qualifier& qualifier) = 0;

    virtual void GetMeritMapDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                        bool keepExisting, bool overwrite) = 0;
    virtual void GetMeritMapDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    virtual void SetMeritMapDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                        const PropertyBag* dataAttributes) = 0;
    virtual void SetMeritMapDataContext(const DataContext& context) = 0;
    virtual std::size_t GetMeritMapDataSize() = 0;
    virtual bool HasMeritMapData() = 0;
    virtual void ReadMeritMapData(void* buffer, std::size_t size) = 0;
    virtual void ReadMeritMap(DoubleMatrix2D& matrix) = 0;
    virtual void WriteMeritMap(const DoubleMatrix2D& matrix) = 0;
    virtual UnitManager* GetMeritMapXConverter() = 0;
    virtual UnitManager* GetMeritMapYConverter() = 0;
    virtual UnitManager* GetMeritMapZConverter() = 0;

    virtual void GetSignalSpectrumDataContext(PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual std::size_t GetSignalSpectrumDataSize() = 0;
    virtual bool HasSignalSpectrumData() = 0;
    virtual void ReadSignalSpectrumData(void* buffer, std::size_t size) = 0;
    virtual void SetSignalSpectrumDataContext(const PropertyBag* dataAttributes) = 0;
    virtual void WriteSignalSpectrumData(const void* buffer, std::size_t size) = 0;

    virtual void GetSystemErrorDataContext(const Qualifier& qualifier, Window2D** window, UnitNumber* lateralResolution,
                                           PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual void GetSystemErrorDataContext(const Qualifier& qualifier, DataContext& context, bool keepExisting,
                                           bool overwrite) = 0;
    virtual void SetSystemErrorDataContext(const Qualifier& qualifier, const Window2D* window,
                                           const UnitNumber* lateralResolution, const PropertyBag* dataAttributes) = 0;
    virtual void SetSystemErrorDataContext(const Qualifier& qualifier, const DataContext& context) = 0;
    virtual std::size_t GetSystemErrorDataSize(const Qualifier& qualifier) = 0;
    virtual bool HasSystemErrorData(const Qualifier& qualifier) = 0;
    virtual void ReadSystemErrorData(const Qualifier& qualifier, void* buffer, std::size_t size) = 0;
    virtual void ReadSystemError(const Qualifier& qualifier, DoubleMatrix2D& matrix) = 0;
    virtual void WriteSystemError(const Qualifier& qualifier, const DoubleMatrix2D& matrix) = 0;
    virtual UnitManager* GetSystemErrorXConverter(const Qualifier& qualifier) = 0;
    virtual UnitManager* GetSystemErrorYConverter(const Qualifier& qualifier) = 0;
    virtual UnitManager* GetSystemErrorZConverter(const Qualifier& qualifier) = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
