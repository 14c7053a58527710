#pragma once
// The base of the per-object import mappers: each is made for one object
// with the import frame, through which it reaches the shared state (the
// project reader, the identifier and hammock mappers, the schedule calendar,
// the versions and the baseline number).
namespace zk {

class HNMSPIMapper;

class HNMSPIObjectMapperBase {
public:
    explicit HNMSPIObjectMapperBase(HNMSPIMapper& mapper) : mapper_(mapper) {}
    HNMSPIMapper& mapper() const { return mapper_; }

protected:
    HNMSPIMapper& mapper_;
};

} // namespace zk
