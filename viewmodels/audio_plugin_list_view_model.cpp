// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_plugin_list_view_model.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "abstract_plugin_description.h"
#include "audio_plugin_scanner.h"
#include "bundled_effect_description.h"
#include "project_view_model.h"

namespace quorvin::marnic {

namespace {

// The sort order is made from the lowercased manufacturer and name, then the format name as it is.
struct SortKey {
    std::string manufacturer;
    std::string name;
    std::string format;
};

// An expired description gets an all-empty key, which sorts before every other key.
SortKey sort_key(const std::weak_ptr<AbstractPluginDescription>& weak) {
    const std::shared_ptr<AbstractPluginDescription> description = weak.lock();
    if (!description)
        return {};
    return {description->GetManufacturerNameLowercase(), description->GetNameLowercase(),
            description->GetFormatName()};
}

}  // namespace

AudioPluginListViewModel::AudioPluginListViewModel(QObject* parent) : QAbstractListModel(parent) {}

int AudioPluginListViewModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(filtered_.size());
}

// Rows outside the filtered list and descriptions that have expired both give an empty value.
QVariant AudioPluginListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= filtered_.size())
        return {};
    const std::shared_ptr<AbstractPluginDescription> description =
        filtered_[static_cast<std::size_t>(index.row())].lock();
    if (!description)
        return {};
    switch (role) {
        case IdRole:
            return QString::fromStdString(description->GetPortableId());
        case NameRole:
            return QString::fromStdString(description->GetName());
        case VersionRole:
            return QString::fromStdString(description->GetVersion());
        case ManufacturerRole:
            return QString::fromStdString(description->GetManufacturerName());
        case CategoryRole:
            return QString::fromStdString(description->GetCategory());
        case FormatRole:
            return QString::fromStdString(description->GetFormatName());
        default:
            return {};
    }
}

QHash<int, QByteArray> AudioPluginListViewModel::roleNames() const {
    return {{IdRole, "id"},
            {NameRole, "name"},
            {VersionRole, "version"},
            {ManufacturerRole, "manufacturer"},
            {CategoryRole, "category"},
            {FormatRole, "format"}};
}

// The list is reloaded now for the new project, and again each time its plug-in scan finishes.
void AudioPluginListViewModel::SetProject(ProjectViewModel* project) {
    // One project at a time: a previous one no longer reloads this list.
    disconnect(scanFinished_);
    project_ = project;
    Q_EMIT projectChanged();
    ReloadPluginDescriptions();
    if (project != nullptr) {
        scanFinished_ = connect(project->GetPluginScan(), &PluginScanViewModel::finished, this,
                                &AudioPluginListViewModel::ReloadPluginDescriptions);
    }
}

void AudioPluginListViewModel::ReloadPluginDescriptions() {
    if (!project_)
        return;
    // Descriptions are held as weak pointers, and each key is built once in `keyed` rather than on
    // every comparison.
    const auto& all = project_->GetPluginScanner().GetPluginDescriptions();
    descriptions_.assign(all.begin(), all.end());
    std::vector<std::pair<SortKey, std::weak_ptr<AbstractPluginDescription>>> keyed;
    keyed.reserve(descriptions_.size());
    for (const auto& description : descriptions_)
        keyed.emplace_back(sort_key(description), description);
    // Keys are compared by manufacturer first, then name, then format; because the first two are
    // lowercased, case does not split entries apart.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.manufacturer, a.first.name, a.first.format) <
               std::tie(b.first.manufacturer, b.first.name, b.first.format);
    });
    descriptions_.clear();
    for (auto& [key, description] : keyed)
        descriptions_.push_back(std::move(description));
    // Emitted on every reload, whether or not emptiness changed.
    Q_EMIT isEmptyChanged();
    FilterPluginDescriptions();
}

void AudioPluginListViewModel::updateFilterTerms(const QString& filter_terms) {
    filterTerms_ = filter_terms;
    FilterPluginDescriptions();
}

QString AudioPluginListViewModel::idAt(int row) const {
    // An out-of-range row gives an invalid index, so the id is empty.
    return data(index(row), IdRole).toString();
}

// The search text is lowercased and matched anywhere in the lowercased name; only the exact-name
// check uses the trimmed text. Typing "Delay" keeps every name containing "delay" and marks rows
// named exactly "delay".
void AudioPluginListViewModel::FilterPluginDescriptions() {
    beginResetModel();
    const QString filter = filterTerms_.toLower();
    const QString exact = filter.trimmed();
    filtered_.clear();
    int exact_row = -1;
    int exact_built_in_row = -1;
    for (const auto& weak : descriptions_) {
        const std::shared_ptr<AbstractPluginDescription> description = weak.lock();
        if (!description)
            continue;
        const QString name = QString::fromStdString(description->GetName()).toLower();
        if (!filter.isEmpty() && !name.contains(filter))
            continue;
        const int row = static_cast<int>(filtered_.size());
        if (!exact.isEmpty() && name == exact) {
            if (exact_row < 0)
                exact_row = row;
            // Only the first built-in row with the exact name is kept, so it wins over an earlier
            // plug-in of the same name.
            if (exact_built_in_row < 0 && description->GetFormatName() == kBuiltInFormatName)
                exact_built_in_row = row;
        }
        filtered_.push_back(weak);
    }
    endResetModel();
    int preferred = -1;
    if (!filter.isEmpty() && !filtered_.empty())
        preferred = exact_built_in_row >= 0 ? exact_built_in_row : std::max(exact_row, 0);
    // The signal fires only when the preferred row actually changes.
    if (preferred != preferredRow_) {
        preferredRow_ = preferred;
        Q_EMIT preferredRowChanged();
    }
}

}  // namespace quorvin::marnic
