#pragma once
// The union key every storable module kind declares (nothing for kinds a level cannot store).

#define QUILL_MODULE_KEY(key) \
    std::optional<std::int32_t> UnionKey() const override { return key; }

#define QUILL_CELL_MODULE(name, key) QUILL_MODULE_KEY(key)
#define QUILL_MODULE_IDENTITY(ns, name, key) QUILL_MODULE_KEY(key)
