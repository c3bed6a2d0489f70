// The key registry and parameter sets of EffectBase: saving the whole adjustable state as
// ControlRecords and applying such records.

#include <new>
#include <string>

#include "framework/effect_base.h"
#include "framework/parameter.h"
#include "framework/record_list.h"

namespace corvane {

namespace {

// A record is used only when its size covers what its type's payload needs and fits the
// 36-byte buffer it is read into. Anything else is removed unread: a size below 20 or
// above 36 would make the list copy outside the record or the buffer, a size too short for
// its payload would make the effect read words that are not part of the record.
bool hasUsableSize(const ControlRecordHeader& header) {
    const int32_t least = recordMinimumSize(header.type);
    return header.size >= kRecordHeaderSize && header.size >= least &&
           header.size <= kRecordMaxSize;
}

bool isUsable(const ControlRecordHeader& header, int32_t type) {
    return header.type == type && hasUsableSize(header);
}

}  // namespace

int32_t EffectBase::registerParameterKey(Parameter* parameter, const char* key) noexcept {
    if (parameter == nullptr || key == nullptr) return 0;
    try {
        keyIndex.insert_or_assign(std::string(key), parameter->index);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;  // the registry stays as it was
    }
}

int32_t EffectBase::findParameter(const char* key) noexcept {
    if (key == nullptr) return -1;
    const auto found = keyIndex.find(key);
    return found != keyIndex.end() ? found->second : -1;
}

int32_t EffectBase::saveState(RecordList* list) noexcept {
    if (list == nullptr) return 0;
    const ControlRecord begin = makeSetBeginRecord();
    list->append(&begin);
    const int32_t count = parameterCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = parameters[static_cast<size_t>(i)]->kind;
        if (kind == ParameterKind::Switch) {
            const ControlRecord r = makeIntValueRecord(i, getParameterIntValue(i));
            list->append(&r);
        } else if (kind == ParameterKind::Continuous) {
            const ControlRecord r = makeFloatValueRecord(i, getParameterValue(i), 0, 0);
            list->append(&r);
        }
    }
    const ControlRecord bypassRecord = makeBypassRecord(getBypass());
    list->append(&bypassRecord);
    const ControlRecord end = makeSetEndRecord();
    list->append(&end);
    return 1;
}

int32_t EffectBase::loadState(RecordList* list) noexcept {
    if (list == nullptr) return 0;
    ControlRecordHeader head;
    if (!list->peekHead(&head)) return 1;
    for (;;) {
        // A nested SetBegin is only skipped; a set ends at its first well-formed SetEnd.
        const bool endsSet = isUsable(head, RecordType::SetEnd);
        if (head.type == RecordType::SetBegin) {
            list->popHead();
        } else {
            applyRecord(list);
        }
        if (endsSet) return 1;
        if (!list->peekHead(&head)) return 1;
    }
}

int32_t EffectBase::applyRecord(RecordList* list) noexcept {
    if (list == nullptr) return 0;
    ControlRecordHeader head;
    if (!list->peekHead(&head)) return 0;
    if (!hasUsableSize(head)) {
        list->popHead();
        return 0;
    }
    switch (head.type) {
        case RecordType::SetBegin:
            loadState(list);
            return 2;
        case RecordType::SetEnd:
            list->popHead();
            return 2;
        case RecordType::IntValue:
        case RecordType::FloatValue:
        case RecordType::Tempo:
        case RecordType::Bypass:
            break;
        default:
            list->popHead();
            return 0;
    }

    // The list copies the length it stored, which need not be the header's size field (a
    // record unpacked from saved bytes carries its own length); ask for it before copying.
    uint32_t length = 0;
    ControlRecord record{};
    const bool read = list->readHead(nullptr, nullptr, &length) != 0 &&
                      length >= static_cast<uint32_t>(recordMinimumSize(head.type)) &&
                      length <= static_cast<uint32_t>(kRecordMaxSize) &&
                      list->readHead(nullptr, &record, nullptr) != 0;
    list->popHead();
    if (!read) return 0;

    switch (head.type) {
        case RecordType::IntValue:
            setParameterIntValue(record.int32At(RecordOffset::ParameterIndex),
                                 record.int32At(RecordOffset::Value));
            return 2;
        case RecordType::FloatValue: {
            const int32_t index = record.int32At(RecordOffset::ParameterIndex);
            setParameterValue(index, record.floatAt(RecordOffset::Value));
            Parameter* p = parameterAt(index);
            if (p != nullptr && p->kind == ParameterKind::Continuous) {
                if (auto* continuous = dynamic_cast<FloatParameter*>(p)) {
                    continuous->setRamp(record.int32At(RecordOffset::RampWord1),
                                        record.int32At(RecordOffset::RampWord2));
                }
            }
            return 2;
        }
        case RecordType::Tempo:
            setTempo(record.floatAt(RecordOffset::TempoBpm));
            return 1;
        default:  // Bypass
            setBypass(record.int32At(RecordOffset::BypassFlag));
            return 1;
    }
}

}  // namespace corvane
