#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15TaskWriter.h"

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPIUtilities.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPData.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPTaskElements.h"

#include <algorithm>
#include <cstdio>

namespace zk {

uint16_t HNMPP15TaskWriter::getTextFieldTypeForIndex(size_t k)
{
    static constexpr uint16_t kFirstTen[] = {51, 54, 57, 60, 63, 66, 67, 68, 69, 70};
    if (k >= 1 && k <= 10)
        return kFirstTen[k - 1];
    if (k >= 11 && k <= 30)
        return uint16_t(306 + k);
    throw HNMPPWriterException("UnknownTextFieldException", "Text field type is unknown for index " + std::to_string(k));
}

void HNMPP15TaskWriter::preprocessProject(HNMPPProject& project)
{
    auto& tasks = project.tasks;
    // The top task: the only task without a parent.
    std::shared_ptr<HNMPPTask> top;
    for (const auto& task : tasks) {
        if (task->parent)
            continue;
        if (top) {
            top.reset();
            break;
        }
        top = task;
    }
    for (const auto& task : tasks) {
        if (task->baselines.empty())
            continue;
        task->baseline0 = task->baselines.front();
        task->baselines.erase(task->baselines.begin());
    }
    if (top) {
        tasks.erase(std::find(tasks.begin(), tasks.end(), top));
        project.endDate = top->endDate;
        project.duration = top->duration;
        project.baselineSetted = top->baselineSetted;
        project.work = top->work;
        project.actualWork = top->actualWork;
        project.remainingWork = top->remainingWork;
        project.cost = top->cost;
        project.actualCost = top->actualCost;
        project.remainingCost = top->remainingCost;
        project.fixedCost = top->fixedCost;
        project.actualDuration = top->actualDuration;
        project.remainingDuration = top->remainingDuration;
        project.percentComplete = top->percentComplete;
        project.workPercentComplete = top->workPercentComplete;
        project.baseline0 = top->baseline0;
        project.baselines = top->baselines;
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) { return a->ID < b->ID; });
    project.ID = 0;
    uint64_t next = 1;
    for (const auto& task : tasks) {
        task->ID = next++;
        if (!task->parent || task->parent == top.get())
            task->parent = &project;
    }
    if (!top)
        return;
    for (const auto& assignment : project.assignments)
        if (assignment->task == top.get())
            assignment->task = &project;
    for (HNMPPConstraint& link : project.constraints) {
        if (link.task1 == top.get())
            link.task1 = &project;
        if (link.task2 == top.get())
            link.task2 = &project;
    }
}

bool HNMPP15TaskWriter::writeDataForProject(HNMPPProject& project)
{
    if (!keepProject(project))
        return false;
    try {
        HNMPPVar2Data var2Data;
        writeVar2Data(var2Data);
        writeVarMeta(var2Data);
        HNMPPFixedData fixedData, fixed2Data;
        writeFixedData(fixedData);
        writeFixedMeta(fixedData);
        writeFixed2Data(fixed2Data);
        writeFixed2Meta(fixed2Data);
        writeProps();
    } catch (const HNMPPWriterException& e) {
        std::fprintf(stderr, "%s: %s\n", e.name().c_str(), e.what());
        return false;
    }
    return true;
}

void HNMPP15TaskWriter::writeVar2Data(HNMPPVar2Data& data)
{
    auto writeRecord = [&](const HNMPPTask& task, uint64_t id, bool isProject) {
        const std::vector<HNMPPTaskElement> elements = taskVarElements(task, *project_, isProject);
        writeTaskVarElements(data, id, elements);
        std::vector<uint16_t>& types = elementTypes_.emplace_back();
        for (const HNMPPTaskElement& element : elements)
            types.push_back(element.type);
    };
    writeRecord(*project_, 0, true);
    for (const auto& task : project_->tasks)
        writeRecord(*task, task->ID, false);
    writeChildStream("Var2Data", data);
}

void HNMPP15TaskWriter::writeVarMeta(const HNMPPVar2Data& data)
{
    HNMPP15VarMeta meta(data, 0x0B40);
    meta.writeMetaHeader();
    // Entries in the order the elements were written, record by record.
    auto writeRecord = [&](const HNMPPTask& task, uint64_t id, const std::vector<uint16_t>& types) {
        checkBaselineNumbers(task);
        for (uint16_t type : types)
            meta.writeNextElementMetaWithID(id, type);
    };
    writeRecord(*project_, 0, elementTypes_.at(0));
    for (size_t i = 0; i < project_->tasks.size(); ++i)
        writeRecord(*project_->tasks[i], project_->tasks[i]->ID, elementTypes_.at(i + 1));
    writeChildStream("VarMeta", meta);
}

void HNMPP15TaskWriter::writeFixedData(HNMPPFixedData& data)
{
    writeTaskFixedPlaceholders(data);
    writeTaskFixedData(data, *project_);
    for (const auto& task : project_->tasks)
        writeTaskFixedData(data, *task);
    writeChildStream("FixedData", data);
}

void HNMPP15TaskWriter::writeFixedMeta(const HNMPPFixedData& data)
{
    HNMPPFixedMeta meta(data);
    meta.writeMetaHeader();
    writeTaskFixedMetaPlaceholders(meta);
    writeTaskFixedMeta(meta, *project_, true);
    for (const auto& task : project_->tasks)
        writeTaskFixedMeta(meta, *task, false);
    writeChildStream("FixedMeta", meta);
}

void HNMPP15TaskWriter::writeFixed2Data(HNMPPFixedData& data)
{
    writeTaskFixed2Placeholders(data);
    writeTaskFixed2Data(data, *project_, true);
    for (const auto& task : project_->tasks)
        writeTaskFixed2Data(data, *task, false);
    writeChildStream("Fixed2Data", data);
}

void HNMPP15TaskWriter::writeFixed2Meta(const HNMPPFixedData& data)
{
    HNMPPFixedMeta meta(data);
    meta.writeMetaHeader();
    writeTaskFixed2MetaPlaceholders(meta);
    writeTaskFixed2Meta(meta, *project_, true);
    for (const auto& task : project_->tasks)
        writeTaskFixed2Meta(meta, *task, false);
    writeChildStream("Fixed2Meta", meta);
}

void HNMPP15TaskWriter::writeProps()
{
    const std::vector<std::string>& names = project_->customTaskFieldNames;
    if (names.empty()) {
        cloneChildStreamFromTemplate("Props");
        return;
    }
    HNMPPProps props;
    props.open();
    props.startNewElementForType(0x04400000, 2);
    props.write2ByteInteger(0);
    props.closeCurrentElement();
    props.startNewElementForType(0x04400001, 0);
    writeFieldAliases(props, names, getTextFieldTypeForIndex);
    props.writeZeroesBlockOfSize(32);
    props.closeCurrentElement();
    props.close();
    writeChildStream("Props", props);
}

} // namespace zk
