/* User interface texts: 简体中文. */
var lang = "sc";
var langText = {
	"language": "简体中文",
	"login": "登录",
	"password": "密码",
	"save": "保存",
	"reboot": "重启",
	"wireless": "无线"
};
