// SPDX-License-Identifier: GPL-3.0-or-later
#include "export_view_model.h"

#include "app_files.h"
#include "c_strings.h"
#include "dovren.h"
#include "project_view_model.h"
#include "session.h"

namespace quorvin::marnic {

// Keeps references only, so the session and the project must outlive this object.
ExportViewModel::ExportViewModel(morvane::session::Session& session, ProjectViewModel& project)
    : session_(session), project_(project) {}

QString ExportViewModel::start(const QUrl& file_url, const QString& format, int sample_rate,
                               int channel_count, int loudness_target, bool json_chapters) {
    // These two refusals are only returned, with no message signal; only a refusal from the
    // session's own Start is also shown as an error dialog.
    if (session_.Recording())
        return QStringLiteral("a take is being recorded");
    if (session_.Export().Running())
        return QStringLiteral("an export is under way");
    morvane::session::ExportChoices choices;
    choices.path = to_utf8(file_url.toLocalFile());
    // Any format text other than exactly "WAV" chooses MP3.
    choices.is_mp3 = format != QStringLiteral("WAV");
    choices.sample_rate = sample_rate;
    choices.channel_count = channel_count;
    choices.loudness_target = loudness_target;
    choices.json_chapters = json_chapters;
    // The project's saved file and its autosave file go with the choices as the project's own
    // files.
    choices.project_files = {to_utf8(project_.GetProjectLoadPath().toLocalFile()),
                             to_utf8(project_.GetAutoSavePath())};
    // A filled optional is the refusal reason: it is shown in a dialog and returned, so the export
    // window stays open.
    if (const std::optional<std::string> refused = session_.Export().Start(choices)) {
        const QString reason = QString::fromStdString(*refused);
        Q_EMIT project_.errorMessageOccurred(QStringLiteral("Project Export Failed"), reason);
        return reason;
    }
    // Takes the session's progress at once, so the footer's bar appears before the first
    // Progressed call.
    SetProgress(session_.Export().Progress());
    // A new project starts from these; this one keeps them in its file.
    if (!write_export_choices(
            {choices.is_mp3, sample_rate, channel_count, loudness_target, json_chapters})) {
        Q_EMIT project_.promptMessageOccurred(
            PromptMessageType::Warn,
            QStringLiteral("The export choices could not be kept for the next project."));
    }
    // Makes QML read the chosen* properties again; each of them calls Choices() anew.
    Q_EMIT choicesChanged();
    return {};
}

// The project's stored export settings win; only when the controller reports none does it fall
// back to the choices kept from the last export in any project.
ExportChoiceSettings ExportViewModel::Choices() const {
    DovrenExportSettings stored{};
    if (dovren_project_get_export_settings(&session_.Controller(), &stored)) {
        return {stored.mp3, static_cast<int>(stored.sample_rate),
                static_cast<int>(stored.channel_count), stored.loudness_target,
                stored.json_chapters};
    }
    return read_export_choices();
}

void ExportViewModel::cancel() {
    // A progress of -1 means no export is shown as running, so Cancel then asks nothing of the
    // session.
    if (progress_ < 0.0)
        return;  // nothing shown as under way: nothing to stop
    session_.Export().Cancel();
}

void ExportViewModel::SetProgress(double value) {
    // An exact compare: reporting the same value twice emits progressChanged only once.
    if (progress_ == value)
        return;
    progress_ = value;
    Q_EMIT progressChanged();
}

void ExportViewModel::Finished(const morvane::session::ExportResult& result) {
    using Outcome = morvane::session::ExportResult::Outcome;
    const QString path = QString::fromStdString(result.path);
    // Each outcome is said differently: a failure in an error dialog naming the file and the
    // error, a written file as the session's summary, and a cancel as a transient footer line.
    switch (result.outcome) {
        case Outcome::Failed:
            Q_EMIT project_.errorMessageOccurred(
                QStringLiteral("Project Export Failed"),
                QStringLiteral("Failed to Export to \"%1\": %2")
                    .arg(path, QString::fromStdString(result.error)));
            break;
        case Outcome::Written: {
            const morvane::session::ExportSummary summary =
                morvane::session::SummariseWritten(result);
            // A written file whose normalisation failed stays in the footer as a warning;
            // otherwise the summary disappears after a while.
            Q_EMIT project_.promptMessageOccurred(summary.normalised_failed
                                                      ? PromptMessageType::Warn
                                                      : PromptMessageType::TransientInfo,
                                                  QString::fromStdString(summary.message));
            break;
        }
        case Outcome::Cancelled:
            Q_EMIT project_.promptMessageOccurred(
                PromptMessageType::TransientInfo,
                path.isEmpty()
                    ? QStringLiteral("Export cancelled.")
                    : QStringLiteral("Export cancelled; '%1' was not written.").arg(path));
            break;
    }
}

}  // namespace quorvin::marnic
