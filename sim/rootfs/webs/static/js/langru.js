/* User interface texts: Русский. */
var lang = "ru";
var langText = {
	"language": "Русский",
	"login": "Вход",
	"password": "Пароль",
	"save": "Сохранить",
	"reboot": "Перезагрузка",
	"wireless": "Беспроводная сеть"
};
