// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

// The invented vocabulary of the demo catalogue: names, places and phrases that
// the demo combines into titles, credits and descriptions. Texts are UTF-8 and
// hold only characters of windows-1251, so they reach the catalogue unchanged.

enum class TGender { Male, Female };

// A first name in the two cases the phrases need.
struct TFirstName {
    const char* Nominative;
    const char* Genitive;
};

// An invented place with the forms that follow the phrases' prepositions.
struct TPlace {
    const char* Nominative; // "Ольховка"
    const char* Genitive;   // "Ольховки"
    const char* In;         // "в Ольховке"
    const char* From;       // "из Ольховки"
    const char* Over;       // the instrumental after "над": "Ольховкой"
};

// A phrase in its masculine and feminine forms.
struct TGendered {
    const char* Male;
    const char* Female;
};

// The hero of a cartoon, written in lower case ("ёжик Тимоша").
struct TCartoonHero {
    const char* Nominative;
    const char* Genitive;
    TGender Gender;
};

// A supporting character of a film: a role ("Бригадир") and its gender.
struct TRole {
    const char* Text;
    TGender Gender;
};

std::span<const TFirstName> MaleFirstNames();
std::span<const TFirstName> FemaleFirstNames();
// Surnames in their masculine form; FeminineSurname makes the other.
std::span<const char* const> Surnames();
std::span<const TPlace> Places();

// Titles.
std::span<const char* const> TitleEventsIn();   // "Осень" + " в Ольховке"
std::span<const char* const> TitleThingsOver(); // "Журавли" + " над Ольховкой"
std::span<const char* const> TitleBeforeGenitive(); // "Тайна" + " Ольховки"
std::span<const char* const> TitleBeforeFrom();     // "Письмо" + " из Ольховки"
std::span<const char* const> TitleCompanions();     // "Варвара и " + "маяк"
std::span<const char* const> TitleBeforePerson();   // "Каникулы" + " Варвары"
std::span<const char* const> TitleDeeds(); // "Фёдор Ковылин " + "держит слово"
std::span<const TCartoonHero> CartoonHeroes();
std::span<const TGendered> CartoonDeeds(); // "Как ёжик Тимоша " + "искал весну"
std::span<const char* const> CartoonTitleBefore(); // "Новогодние приключения" + " ёжика Тимоши"

// Categories.
std::span<const char* const> FilmGenres();    // "Комедия"
std::span<const char* const> CartoonKinds();  // "Кукольный мультфильм"
std::span<const char* const> CartoonGenres(); // ", сказка"

// Film descriptions.
std::span<const char* const> StoryOpeners(); // "Ранней весной"
std::span<const char* const> MaleProfessions();
std::span<const char* const> FemaleProfessions();
std::span<const char* const> Arrivals(); // "оказывается" + " в Ольховке"
std::span<const char* const> HeroEvents(); // "Здесь он " + "находит верных друзей"
std::span<const TRole> Roles();            // "Бригадир" + " Степан Сухарев"
std::span<const char* const> RoleDeeds(); // "не верит в затею новичка"
std::span<const char* const> Complications();
std::span<const char* const> FillerTimes(); // "По вечерам"
std::span<const char* const> FillerDeeds(); // "чинит старую лодку"
std::span<const char* const> FillerScenes(); // whole sentences: "Лето подходит к концу."
std::span<const char* const> Resolutions();
std::span<const char* const> FilmClosers();

// Cartoon descriptions.
std::span<const char* const> CartoonOpeners();
std::span<const char* const> CartoonStarts();
std::span<const char* const> CartoonFriends(); // accusative: "мудрую черепаху"
std::span<const char* const> CartoonObstacles();
std::span<const char* const> CartoonFillerDeeds();  // plural: "строят плот"
std::span<const char* const> CartoonFillerScenes(); // whole sentences
std::span<const char* const> CartoonClosers();

// Premieres.
std::span<const char* const> MonthsGenitive(); // "января" .. "декабря"
