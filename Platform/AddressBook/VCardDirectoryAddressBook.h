#pragma once
// An address book kept as a folder of vCard files, one card a file
// ("*.vcf").
//
// Reading takes every regular *.vcf file of the folder (not its subfolders,
// not symbolic links); a file that cannot be read is left alone and listed
// in loadErrors(). Cards with a UID already read are refused the same way.
//
// Saving writes each new or changed card to a temporary file in the folder
// and renames it into place, so a card file is always whole. A new card gets
// a file name made from its UID (letters, digits, "-" and "_" only) and
// never replaces an existing file. A card file that changed on disk since it
// was read is neither overwritten nor deleted: save() reports it and goes on
// with the other cards. Removing a card deletes only the file it was read
// from or saved to.

#include "Platform/AddressBook/AddressBook.h"
#include "Platform/AddressBook/VCard.h"

#include <filesystem>
#include <unordered_map>

namespace zk {

class VCardDirectoryAddressBook final : public AddressBook {
public:
    // Null with an error when the folder does not exist or cannot be listed.
    // New and changed cards are written in `writeVersion`; a card read from
    // a file keeps its version.
    static Ref<VCardDirectoryAddressBook> open(const std::filesystem::path& folder, Error* error,
                                               VCardVersion writeVersion = VCardVersion::V4);

    const std::filesystem::path& folder() const { return folder_; }
    // One error per file that was not read, its file name in the message.
    const std::vector<Error>& loadErrors() const { return loadErrors_; }

    // False with the first error when some card could not be written or
    // removed; the others are written.
    bool save(Error* error) override;

    // The file name a card was read from or saved to; "" for a new card.
    std::string fileNameForRecord(const AddressBookRecord& record) const;

    VCardDirectoryAddressBook(std::filesystem::path folder, VCardVersion writeVersion);
    ~VCardDirectoryAddressBook() override;

private:
    struct FileState;
    bool load(Error* error);
    bool writeRecord(const AddressBookRecord& record, Error* error);
    bool deleteRecordFile(const AddressBookRecord& record, Error* error);
    VCardCard cardForRecord(const AddressBookRecord& record) const;

    std::filesystem::path folder_;
    VCardVersion writeVersion_;
    std::vector<Error> loadErrors_;
    // By unique id: the file of a card and what was read from it.
    std::unordered_map<std::string, std::unique_ptr<FileState>> files_;
};

} // namespace zk
