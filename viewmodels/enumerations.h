/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QObject>

namespace quorvin::marnic {

// Enumerations QML reads by name (`PromptMessageType.TransientInfo`): each lives in a
// gadget of its own so that QML sees one uncreatable type per enumeration.

// How long the footer shows a message: a transient one for five seconds, the others
// until the next message replaces them.
class PromptMessageTypeClass {
    Q_GADGET

public:
    enum class Value { Info = 0, TransientInfo = 1, Warn = 2, Error = 3 };
    Q_ENUM(Value)
};
using PromptMessageType = PromptMessageTypeClass::Value;

// Result codes of loading a project file (the model's own codes).
class ProjectFileIOStateClass {
    Q_GADGET

public:
    enum class Value { Success = 0, FileCorrupted = 1001, AppOutdated = 1002 };
    Q_ENUM(Value)
};
using ProjectFileIOState = ProjectFileIOStateClass::Value;

// What a rectangular clip selection does with the clips it covers.
class SelectionStyleClass {
    Q_GADGET

public:
    enum class Value { Empty = 0, Mono = 1, Union = 2, Toggle = 3 };
    Q_ENUM(Value)
};
using SelectionStyle = SelectionStyleClass::Value;

}  // namespace quorvin::marnic
