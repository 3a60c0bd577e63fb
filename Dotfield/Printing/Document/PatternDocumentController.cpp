/*
 * Opens pattern documents from files, hands each one the controller's instrument state and
 * callbacks, and keeps a recent-files list in user defaults. openDocument normalises the path and
 * returns a document already in documents_ if there is one. Otherwise it checks the file exists,
 * finds its type, reads it through makeDocumentWithContentsOfURL (which calls handOver), and
 * stores it. The document's close callback removes it from the list again. Any std::exception on
 * the way is caught and shown to the operator as a could-not-open alert.
 */
#include "Dotfield/Printing/Document/PatternDocumentController.hpp"

#include <algorithm>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Alerts/AlertPresenter.hpp"
#include "Dotfield/Printing/Document/PatternFileTypes.hpp"

namespace Dotfield {

namespace {

// weakly_canonical resolves the parts of the path that exist; if it fails, the purely lexical form
// is used. Both openDocument and documentForURL pass paths through here, so two spellings of one
// file compare equal.
std::filesystem::path normalised(const std::filesystem::path& file) {
    std::error_code error;
    auto absolute = std::filesystem::weakly_canonical(file, error);
    return error ? file.lexically_normal() : absolute;
}

} // namespace

PatternDocumentController::PatternDocumentController(std::shared_ptr<UserDefaults> userDefaults)
    : userDefaults_(std::move(userDefaults)) {}

std::shared_ptr<PatternDocument>
PatternDocumentController::makeDocumentWithContentsOfURL(const std::filesystem::path& file,
                                                         std::string_view typeName) {
    auto document = std::make_shared<PatternDocument>();
    document->readFromFile(file, typeName);
    // This runs before handOver, so whatever the callback refreshes on the controller is what gets
    // copied into the new document.
    if (updateParametersOnNewPattern) {
        updateParametersOnNewPattern();
    }
    handOver(*document);
    return document;
}

// Every field is copied as it stands now, except currentSolutionWells. That lambda captures this
// and reads the controller's wells each time it is called.
void PatternDocumentController::handOver(PatternDocument& document) {
    document.setRobot(robot);
    document.setElectronics(electronics);
    document.setSolutionWells(solutionWells);
    document.setSurfaceCant(surfaceCant);
    document.setRotation(rotation);
    document.setTopographyMap(topographyMap);
    document.recalibrationOperation = recalibrationOperation;
    document.solutionChangedInDispenserOperation = solutionChangedInDispenserOperation;
    document.errorHandler = errorHandler;
    document.setUVCuringMode(uvCuringMode);
    document.printPatternOperation = printPatternOperation;
    // A run maps its solutions to the wells as they stand when it starts.
    document.currentSolutionWells = [this] {
        if (updateParametersOnNewPattern) {
            updateParametersOnNewPattern();
        }
        return solutionWells;
    };
}

std::optional<PatternDocumentController::OpenedDocument>
PatternDocumentController::openDocument(const std::filesystem::path& file) {
    const auto path = normalised(file);
    // A file that is already open is not read again. It only moves to the front of the recent
    // list, and the true flag marks it as reused.
    if (auto open = documentForURL(path)) {
        noteNewRecentDocumentURL(path);
        return OpenedDocument{open, true};
    }
    // Missing files, unknown types and read failures all end up in reason as the alert's detail
    // text.
    std::string reason;
    try {
        PatternDocument::throwIfMissing(path);
        const auto typeName = patternTypeNameForFile(path);
        if (!typeName) {
            throw PatternDocumentReadError(PatternDocumentReadError::Kind::unknownType,
                                           PatternDocument::unknownTypeMessage);
        }
        auto document = makeDocumentWithContentsOfURL(path, *typeName);
        // The callback captures a raw pointer. Capturing the shared_ptr would make the document
        // own a reference to itself through its own member. forget matches the document by
        // address.
        PatternDocument* raw = document.get();
        document->documentClosedOperation = [this, raw] { forget(raw); };
        documents_.push_back(document);
        noteNewRecentDocumentURL(path);
        showImportNotes(*document);
        return OpenedDocument{document, false};
    } catch (const std::exception& error) {
        reason = error.what();
    }
    // With no presenter, the failure is not shown and the caller only sees nullopt.
    if (const auto presenter = currentAlertPresenter()) {
        presenter->runModalAlert({"OK", std::nullopt, couldNotOpenMessage(path), reason});
    }
    return std::nullopt;
}

// Notes are joined one per line; for example, notes "a" and "b" give "a\nb". Nothing is shown when
// there are no notes or no presenter.
void PatternDocumentController::showImportNotes(const PatternDocument& document) {
    const auto& notes = document.importNotes();
    const auto presenter = currentAlertPresenter();
    if (notes.empty() || !presenter) {
        return;
    }
    std::string text;
    for (const std::string& note : notes) {
        text += (text.empty() ? "" : "\n") + note;
    }
    presenter->runModalAlert({"OK", std::nullopt, notAllImportedMessage(document.fileURL()), text});
}

// This is a linear search comparing each open document's fileURL with the normalised path.
std::shared_ptr<PatternDocument> PatternDocumentController::documentForURL(const std::filesystem::path& file) const {
    const auto path = normalised(file);
    const auto found = std::find_if(documents_.begin(), documents_.end(),
                                    [&](const auto& document) { return document->fileURL() == path; });
    return found == documents_.end() ? nullptr : *found;
}

void PatternDocumentController::forget(const PatternDocument* document) {
    std::erase_if(documents_, [document](const auto& open) { return open.get() == document; });
}

std::string PatternDocumentController::couldNotOpenMessage(const std::filesystem::path& file) {
    return "The document \u201C" + file.filename().string() + "\u201D could not be opened.";
}

std::string PatternDocumentController::notAllImportedMessage(const std::filesystem::path& file) {
    return "Not everything in the document \u201C" + file.filename().string() + "\u201D could be imported.";
}

// ---- Recent files ------------------------------------------------------------------------------

std::vector<std::filesystem::path> PatternDocumentController::recentDocumentURLs() const {
    std::vector<std::filesystem::path> files;
    if (!userDefaults_) {
        return files;
    }
    // A missing or non-array value gives an empty list. Entries that are not strings are skipped,
    // and at most maximumRecentDocumentCount entries are kept.
    const auto stored = userDefaults_->object(recentDocumentsKey);
    const auto* array = stored ? stored->as<PropertyListValue::Array>() : nullptr;
    if (!array) {
        return files;
    }
    for (const auto& entry : *array) {
        if (const auto* text = entry.as<std::string>(); text && files.size() < maximumRecentDocumentCount) {
            files.emplace_back(*text);
        }
    }
    return files;
}

// The file is moved or added to the front, and any earlier copy is removed by exact path
// comparison. For example, noting a against [b, a] stores [a, b]. The list is then cut to the
// maximum.
void PatternDocumentController::noteNewRecentDocumentURL(const std::filesystem::path& file) {
    if (!userDefaults_) {
        return;
    }
    auto files = recentDocumentURLs();
    std::erase(files, file);
    files.insert(files.begin(), file);
    if (files.size() > maximumRecentDocumentCount) {
        files.resize(maximumRecentDocumentCount);
    }
    PropertyListValue::Array stored;
    for (const auto& entry : files) {
        stored.emplace_back(entry.string());
    }
    userDefaults_->setObject(recentDocumentsKey, PropertyListValue(std::move(stored)));
}

void PatternDocumentController::clearRecentDocuments() {
    if (userDefaults_) {
        // Storing nullopt removes the key, so recentDocumentURLs then returns an empty list.
        userDefaults_->setObject(recentDocumentsKey, std::nullopt);
    }
}

} // namespace Dotfield
