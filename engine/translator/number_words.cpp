// Word tables for numbers, money and ordinals.
