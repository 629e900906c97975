#include "core/util/extenstions.h"
#include "core/util/json_creation_converter.h"
#include "core/util/object_pool.h"
#include "core/util/ordered_slot_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace utiltest {

using Quillmoor::Utilities::ObjectPool;

struct Item {
    int id;
};

TEST(ObjectPoolTest, HandsOutReusesAndSkipsGoneObjects) {
    int made = 0, got = 0, released = 0;
    ObjectPool<std::shared_ptr<Item>> pool(
        4, [&] { return std::make_shared<Item>(Item{++made}); }, [&](auto&) { ++got; }, [&](auto&) { ++released; });
    auto first = pool.Get();
    EXPECT_EQ(pool.CountAll, 1);
    EXPECT_EQ(pool.CountActive(), 1);
    pool.Release(first);
    EXPECT_EQ(pool.CountInactive(), 1);
    EXPECT_EQ(pool.Get(), first);  // last in, first out
    EXPECT_EQ(got, 2);
    EXPECT_EQ(released, 1);

    // A gone object (here: a handle that reads as empty) is dropped by Get and ignored by Release.
    pool.Release(nullptr);
    EXPECT_EQ(released, 1);
    pool.WarmUp(2);
    EXPECT_EQ(pool.CountAll, 3);
    EXPECT_EQ(got, 2);
    EXPECT_THROW(ObjectPool<std::shared_ptr<Item>>(1, nullptr), std::invalid_argument);
}

// Handles whose target can die while pooled, like Refs to destroyed scene objects.
struct Handle {
    std::shared_ptr<bool> alive;
    explicit operator bool() const { return alive && *alive; }
};

TEST(ObjectPoolTest, DestroyedPooledObjectIsSkipped) {
    int made = 0;
    ObjectPool<Handle> pool(0, [&] {
        ++made;
        return Handle{std::make_shared<bool>(true)};
    });
    Handle h = pool.Get();
    pool.Release(h);
    *h.alive = false;  // destroyed while in the pool
    Handle next = pool.Get();
    EXPECT_TRUE(static_cast<bool>(next));
    EXPECT_NE(next.alive, h.alive);
    EXPECT_EQ(pool.CountAll, 2);
    EXPECT_EQ(pool.CountInactive(), 0);
    EXPECT_EQ(pool.CountActive(), 2);  // counts the destroyed one too
}

// Records every draw and answers from a script.
struct ScriptedRandom {
    std::vector<int> answers;
    std::vector<int> bounds;
    int Next(int maxExclusive) {
        bounds.push_back(maxExclusive);
        int a = answers.empty() ? 0 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
    }
};

TEST(ShuffleTest, DrawRules) {
    struct Case {
        std::vector<int> items;
        std::vector<int> answers;
        std::vector<int> expectedBounds;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{}, {}, {}, {}},
        {{7}, {}, {}, {7}},
        {{1, 2}, {0}, {2}, {2, 1}},
        {{1, 2}, {1}, {2}, {1, 2}},
        {{1, 2, 3}, {0, 1}, {3, 2}, {3, 2, 1}},
    };
    for (const auto& c : cases) {
        ScriptedRandom random{c.answers, {}};
        std::vector<int> items = c.items;
        Extenstions::Shuffle(items, random);
        EXPECT_EQ(random.bounds, c.expectedBounds);
        EXPECT_EQ(items, c.expected);
    }
    std::vector<int> many{1, 2, 3, 4, 5, 6};
    Extenstions::Shuffle(many);  // the app-wide generator keeps every item
    std::sort(many.begin(), many.end());
    EXPECT_EQ(many, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

struct Shape {
    virtual ~Shape() = default;
    std::string name;
    virtual void FromJson(const nlohmann::ordered_json& j) { name = j.value("name", ""); }
};
struct Circle : Shape {
    double radius = 0;
    void FromJson(const nlohmann::ordered_json& j) override {
        Shape::FromJson(j);
        radius = j.value("radius", 0.0);
    }
};
struct Square : Shape {};

class ShapeConverter : public DefaultNamespace::JsonCreationConverter<Shape> {
protected:
    std::shared_ptr<Shape> Create(std::type_index, const Json& object) override {
        if (object.value("kind", "") == "circle") return std::make_shared<Circle>();
        return std::make_shared<Square>();
    }
};

TEST(JsonCreationConverterTest, CreatesTheChosenTypeAndFillsIt) {
    ShapeConverter converter;
    auto shape = converter.ReadJson(nlohmann::ordered_json::parse(R"({"kind":"circle","name":"c","radius":2.5})"));
    auto* circle = dynamic_cast<Circle*>(shape.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->name, "c");
    EXPECT_DOUBLE_EQ(circle->radius, 2.5);
    EXPECT_NE(dynamic_cast<Square*>(converter.ReadJson({{"name", "s"}}).get()), nullptr);
    EXPECT_THROW(converter.ReadJson(nlohmann::ordered_json::array()), nlohmann::json::type_error);
    EXPECT_FALSE(converter.CanWrite());
    EXPECT_TRUE(ShapeConverter::CanConvert<Circle>());
    EXPECT_FALSE(ShapeConverter::CanConvert<int>());
}

TEST(OrderedSlotMapTest, ClearStartsNumberingAgain) {
    Quillmoor::Core::Util::OrderedSlotMap<std::string, int> map;
    map.TryAdd("a", 1);
    map.TryAdd("b", 2);
    map.Remove("a");
    map.Clear();
    map.TryAdd("c", 3);
    EXPECT_EQ(map.SlotOf("c"), 0u);
    EXPECT_FALSE(map.TryAdd("c", 4));
    EXPECT_EQ(*map.Find("c"), 3);
}

}  // namespace utiltest
