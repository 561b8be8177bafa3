/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace quorvin::marnic {

// Enumerations QML reads by name (`PromptMessageType.TransientInfo`): each lives in a
// namespace of its own so that QML sees one uncreatable type per enumeration.

// How long the footer shows a message: a transient one for five seconds, the others
// until the next message replaces them.
namespace PromptMessageTypeClass {
Q_NAMESPACE
QML_NAMED_ELEMENT(PromptMessageType)
enum class Value { Info = 0, TransientInfo = 1, Warn = 2, Error = 3 };
Q_ENUM_NS(Value)
}  // namespace PromptMessageTypeClass
using PromptMessageType = PromptMessageTypeClass::Value;

// Result codes of loading a project file (the model's own codes).
namespace ProjectFileIOStateClass {
Q_NAMESPACE
QML_NAMED_ELEMENT(ProjectFileIOState)
enum class Value { Success = 0, FileCorrupted = 1001, AppOutdated = 1002 };
Q_ENUM_NS(Value)
}  // namespace ProjectFileIOStateClass
using ProjectFileIOState = ProjectFileIOStateClass::Value;

// What a rectangular clip selection does with the clips it covers.
namespace SelectionStyleClass {
Q_NAMESPACE
QML_NAMED_ELEMENT(SelectionStyle)
enum class Value { Empty = 0, Mono = 1, Union = 2, Toggle = 3 };
Q_ENUM_NS(Value)
}  // namespace SelectionStyleClass
using SelectionStyle = SelectionStyleClass::Value;

}  // namespace quorvin::marnic
