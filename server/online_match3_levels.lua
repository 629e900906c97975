-- The online levels as the server's board rules play them. Written from the level records by
-- tests/online/online_rules_levels_test.cpp (OnlineRulesLevels.DISABLED_WriteServerLevels);
-- do not edit by hand: the drift test compares this file with the records.
-- Coordinates are the board's: x from the left, y from the bottom; the grid's hidden top row
-- holds each column's spawner.

return {
    order = { "online_basic", "online_mask", "online_glass" },
    online_basic = {
        id = "online_basic",
        width = 8, height = 8, gridHeight = 9,
        blockTypeCount = 6, turnsPerPlayer = 15, targetScore = 1500,
        boardOffset = { x = 0, y = 0 },
        -- the level's kinds in its own order (a draw's index picks one), as type ids
        kinds = { 1, 3, 2, 5, 4, 6 },
        -- rows from the top of the grid down: "." playable, "#" not
        rows = {
            "########",
            "........",
            "........",
            "........",
            "........",
            "........",
            "........",
            "........",
            "........",
        },
        spawners = { { x = 0, y = 8 }, { x = 1, y = 8 }, { x = 2, y = 8 }, { x = 3, y = 8 }, { x = 4, y = 8 }, { x = 5, y = 8 }, { x = 6, y = 8 }, { x = 7, y = 8 }, },
        glass = {
        },
    },
    online_mask = {
        id = "online_mask",
        width = 9, height = 9, gridHeight = 10,
        blockTypeCount = 6, turnsPerPlayer = 15, targetScore = 1500,
        boardOffset = { x = 0, y = 0 },
        -- the level's kinds in its own order (a draw's index picks one), as type ids
        kinds = { 1, 3, 2, 5, 4, 6 },
        -- rows from the top of the grid down: "." playable, "#" not
        rows = {
            "#########",
            "#.......#",
            ".........",
            ".........",
            ".........",
            ".........",
            ".........",
            ".........",
            ".........",
            "#.......#",
        },
        spawners = { { x = 0, y = 8 }, { x = 1, y = 9 }, { x = 2, y = 9 }, { x = 3, y = 9 }, { x = 4, y = 9 }, { x = 5, y = 9 }, { x = 6, y = 9 }, { x = 7, y = 9 }, { x = 8, y = 8 }, },
        glass = {
        },
    },
    online_glass = {
        id = "online_glass",
        width = 8, height = 8, gridHeight = 9,
        blockTypeCount = 6, turnsPerPlayer = 15, targetScore = 1500,
        boardOffset = { x = 0, y = 0 },
        -- the level's kinds in its own order (a draw's index picks one), as type ids
        kinds = { 1, 3, 2, 5, 4, 6 },
        -- rows from the top of the grid down: "." playable, "#" not
        rows = {
            "########",
            "........",
            "........",
            "........",
            "........",
            "........",
            "........",
            "........",
            "........",
        },
        spawners = { { x = 0, y = 8 }, { x = 1, y = 8 }, { x = 2, y = 8 }, { x = 3, y = 8 }, { x = 4, y = 8 }, { x = 5, y = 8 }, { x = 6, y = 8 }, { x = 7, y = 8 }, },
        glass = {
            { x = 1, y = 1, id = "glass1", health = 1 },
            { x = 1, y = 2, id = "glass1", health = 1 },
            { x = 1, y = 3, id = "glass2", health = 2 },
            { x = 1, y = 4, id = "glass2", health = 2 },
            { x = 2, y = 1, id = "glass1", health = 1 },
            { x = 2, y = 2, id = "glass1", health = 1 },
            { x = 2, y = 3, id = "glass2", health = 2 },
            { x = 2, y = 4, id = "glass2", health = 2 },
            { x = 3, y = 1, id = "glass1", health = 1 },
            { x = 3, y = 2, id = "glass1", health = 1 },
            { x = 3, y = 3, id = "glass2", health = 2 },
            { x = 3, y = 4, id = "glass2", health = 2 },
            { x = 4, y = 1, id = "glass1", health = 1 },
            { x = 4, y = 2, id = "glass1", health = 1 },
            { x = 4, y = 3, id = "glass2", health = 2 },
            { x = 4, y = 4, id = "glass2", health = 2 },
            { x = 5, y = 1, id = "glass1", health = 1 },
            { x = 5, y = 2, id = "glass1", health = 1 },
            { x = 5, y = 3, id = "glass2", health = 2 },
            { x = 5, y = 4, id = "glass2", health = 2 },
            { x = 6, y = 1, id = "glass1", health = 1 },
            { x = 6, y = 2, id = "glass1", health = 1 },
            { x = 6, y = 3, id = "glass2", health = 2 },
            { x = 6, y = 4, id = "glass2", health = 2 },
        },
    },
}
