#pragma once
// Maps an MPP file's format and the application that saved it to the
// property list it is read with, and makes the reader; refuses files it
// cannot read with an error of kZKMSPGeneralErrorDomain:
//  1 "UNSUPPORTED APPLICATION DETECTED: File was saved by '<app>' app." when
//    the format is not one of MSProject.MPP/MPT/GLOBAL 9, 12 or 14, or the
//    application is not one that the reader knows;
//  3 "FORMAT DOWNGRADE: File in '<format>' format was saved by '<app>' app."
//    when a newer application saved the file in an older format and such
//    files are not accepted;
//  6 "PASSWORD PROTECTED: File is protected by a password and cannot be
//    read." when the file's root props stream marks it protected (its data
//    is then unreadable without the password).
// Format-14 files saved by the applications of versions 15 and 16 are read
// with the lists of those versions.

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPReader.h"
#include "Platform/Foundation/Error.h"

#include <string>
#include <string_view>

namespace zk {

class HNMSPIClassFactory {
public:
    HNMSPIClassFactory() = delete;

    // 16, 15, 14, 12 or 9 for the exact user types "Microsoft.Project 16.0",
    // "Microsoft.Project 15.0", "Microsoft.Project 14.0", "Microsoft Project
    // 12.0", "Microsoft Project 9.0"; 0 for anything else.
    static int32_t appVersionFromApplicationName(std::string_view applicationName);
    // The list of a format name, or null when the format is not supported.
    static const HNMSPIMPPPropertyList* propertyListForFormat(std::string_view format);

    // Null, with *error filled when given, for a refused file.
    static Ref<HNMSPIMPPReader> createReaderWithMSProjectFormat(const std::string& format,
                                                                const std::string& msProjectApp,
                                                                Ref<SSLStorage> OLE2Root, bool acceptDowngradedMPP,
                                                                Error* error);
};

} // namespace zk
